// The signed-in session held in memory, and the status answer of `auth_status`.
//
// The session never holds the refresh token: that lives only in the credential
// store. Whoever needs the session copies it out of the account state's lock.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "common/json.h"

namespace tavorin::auth {

using WallClock = std::chrono::system_clock;
using WallTime = WallClock::time_point;

struct AuthSession {
  std::string access_token;
  std::optional<std::string> email;
  std::optional<std::string> user_name;
  std::optional<std::string> avatar_url;
  std::optional<std::string> desktop_session_id;
  std::optional<std::string> sync_device_id;  // sent as "X-Tavorin-Device-Id"
  std::optional<WallTime> expires_at;
  bool operator==(const AuthSession&) const = default;
};

struct AuthStatus {
  bool signed_in = false;
  std::optional<std::string> email;
  std::optional<std::string> user_name;
  std::optional<std::string> avatar_url;
  bool offline = false;
  bool session_expired = false;
};

// {signedIn, email, userName, avatarUrl, offline, sessionExpired}, in that
// order, absent texts as null.
Json auth_status_json(const AuthStatus& status);

}  // namespace tavorin::auth
