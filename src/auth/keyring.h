// The credential store: one Secret Service item per secret, addressed by the
// program's service name and the secret's key, readable again in every later run
// of the same user.
//
// There is no fallback: when no Secret Service answers, every call fails with the
// `Keyring` sentence, and nothing is ever written elsewhere. Values are never
// logged or put into an error text. Each call looks the item up afresh; nothing
// is cached in the process. The calls block on D-Bus (and possibly an unlock
// prompt), so they run on worker threads, never the GTK main thread.
#pragma once

#include <optional>
#include <string>

#include "common/app_folders.h"
#include "common/result.h"

namespace tavorin::auth {

inline constexpr const char* kKeyringService = kAppKeyringService;

// The keys of the native account and sync code.
inline constexpr const char* kRefreshTokenKey = "tavorin.refresh_token";
inline constexpr const char* kUserEmailKey = "tavorin.user_email";
inline constexpr const char* kUserNameKey = "tavorin.user_name";
inline constexpr const char* kUserAvatarUrlKey = "tavorin.user_avatar_url";
inline constexpr const char* kDesktopSessionIdKey = "tavorin.desktop_session_id";
inline constexpr const char* kSyncDeviceIdKey = "tavorin.sync_device_id";
inline constexpr const char* kDeviceFingerprintKey = "tavorin.device_fingerprint";

// The `Keyring` account error: "Could not store credentials securely: " + the
// store's description, one of
//   "Platform secure storage failure: " + message
//   "Couldn't access platform secure storage: " + message   (no bus, no service, locked)
//   "Data is not UTF-8 encoded"
//   "Data contains the character U+0000, which the store cannot keep"
//   "Entry is matched by N credentials: " + their labels
std::string keyring_error(const std::string& description);
inline constexpr const char* kKeyringErrorPrefix = "Could not store credentials securely: ";
inline constexpr const char* kNotUtf8 = "Data is not UTF-8 encoded";
inline constexpr const char* kContainsNul = "Data contains the character U+0000, which the store cannot keep";

// Every call addresses the program's service unless given another (tests keep
// apart from each other under service names of their own).

// The stored text, or nullopt when there is no entry.
Result<std::optional<std::string>> keyring_get(const std::string& key, const std::string& service = kKeyringService);
// Stores `value` exactly, replacing an earlier one. A value that could never be
// read back as text (invalid UTF-8, or holding U+0000) is refused before the
// store is reached, so every acknowledged store can be read.
Status keyring_set(const std::string& key, const std::string& value, const std::string& service = kKeyringService);
// Removes the entry; a missing entry counts as success.
Status keyring_delete(const std::string& key, const std::string& service = kKeyringService);

// Reads the entry without ever prompting: when its collection is locked the
// answer says so instead of asking the user to unlock it.
struct KeyringPeek {
  bool locked = false;
  std::optional<std::string> value;
};
Result<KeyringPeek> keyring_peek(const std::string& key, const std::string& service = kKeyringService);

}  // namespace tavorin::auth
