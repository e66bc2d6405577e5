// The callback that brings a browser sign-in back: the one-time code and the
// state, read from the loopback address or from a tavorin://callback link.
#pragma once

#include <string>
#include <string_view>

#include "auth/auth_error.h"

namespace tavorin::auth {

inline constexpr const char* kCallbackPath = "/cb";

struct LoginCallback {
  std::string code;
  std::string state;
  bool operator==(const LoginCallback&) const = default;
};

// The raw text after "?", decoded as a form: the last "code" and the last
// "state" (names exactly so), both non-empty, else InvalidCallback.
AuthResult<LoginCallback> parse_callback_query(std::string_view query);

// http://127.0.0.1[:port]/cb?... or tavorin://callback[any path]?...; any other
// address, or one without a query, is InvalidCallback.
AuthResult<LoginCallback> parse_callback_url(std::string_view text);

}  // namespace tavorin::auth
