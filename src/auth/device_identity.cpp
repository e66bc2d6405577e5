/*
 * Builds the device's description from fixed texts and stored entries, creating the fingerprint on
 * first use.
 */
#include "auth/device_identity.h"

#include <mutex>

#include "auth/keyring.h"
#include "common/random_name.h"

namespace tavorin::auth {
namespace {

std::mutex& first_fingerprint_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

AuthResult<std::string> device_fingerprint(CredentialStore& store) {
  // Held across both lookup and store; otherwise two threads could each find nothing and store
  // different fingerprints.
  std::lock_guard lock(first_fingerprint_lock());
  TAVORIN_AUTH_TRY(auto stored, store.get(kDeviceFingerprintKey));
  if (stored) return *stored;
  std::string fingerprint = kFingerprintPrefix + random_uuid_v4();
  // If storing fails, the new fingerprint is not returned, since a later call would make another.
  TAVORIN_AUTH_CHECK(store.set(kDeviceFingerprintKey, fingerprint));
  return fingerprint;
}

AuthResult<DeviceIdentity> device_identity(CredentialStore& store) {
  DeviceIdentity device;
  TAVORIN_AUTH_TRY(device.device_fingerprint, device_fingerprint(store));
  device.device_name = kDeviceName;
  device.device_os = kDeviceOs;
  // An id not stored yet is no error: the lookup succeeds with an empty optional.
  TAVORIN_AUTH_TRY(device.sync_device_id, store.get(kSyncDeviceIdKey));
  TAVORIN_AUTH_TRY(device.desktop_session_id, store.get(kDesktopSessionIdKey));
  return device;
}

}  // namespace tavorin::auth
