// What the desktop tells the service about itself in every sign-in, code
// exchange and refresh: a fingerprint made once per device and kept in the
// credential store (sign-out keeps it), a fixed name and operating system, and
// the two ids the service handed out earlier.
#pragma once

#include <string>

#include "auth/auth_error.h"
#include "auth/credential_store.h"
#include "auth/token_response.h"

namespace tavorin::auth {

inline constexpr const char* kDeviceName = "Tavorin desktop";
inline constexpr const char* kDeviceOs = "linux";
inline constexpr const char* kFingerprintPrefix = "tavorin-device-";

// The stored fingerprint, or a new "tavorin-device-" + UUID v4 stored first.
// Serialised within the process, so two first calls make one fingerprint.
AuthResult<std::string> device_fingerprint(CredentialStore& store);

AuthResult<DeviceIdentity> device_identity(CredentialStore& store);

}  // namespace tavorin::auth
