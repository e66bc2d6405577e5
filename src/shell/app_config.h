// The fixed application configuration: identity, the one window and the content
// security policy of its pages.
#pragma once

#include <string>
#include <vector>

#include "common/app_folders.h"

namespace tavorin::shell {

inline constexpr const char* kProductName = "Tavorin";
inline constexpr const char* kVersion = TAVORIN_VERSION;
inline constexpr const char* kIdentifier = kAppIdentifier;
inline constexpr int kWindowWidth = 1440;
inline constexpr int kWindowHeight = 840;
inline constexpr int kWindowMinWidth = 1120;
inline constexpr int kWindowMinHeight = 780;

// The origin the embedded front end is served from. Local storage and IndexedDB
// are keyed by it, so it never changes.
inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppOrigin = "app://localhost";

// The policy sent with every HTML file, the scripts' hash sources appended to
// script-src after 'self'.
std::string content_security_policy(const std::vector<std::string>& script_hashes);

}  // namespace tavorin::shell
