// The hosted service's token answer, the claims inside its access token, the
// in-memory session built from the two, and the JSON bodies sent to the
// account endpoints.
//
// The answer is read strictly: every field may be written under any of its
// accepted names, but only once, so a repeated key or two names of one field
// make the whole answer unreadable instead of one silently winning. A value of
// the wrong JSON type, an `expiresIn` that is not a non-negative integer literal
// and a missing `accessToken` do the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_session.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::auth {

struct TokenUserProfile {
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> avatar_url;
};

struct TokenResponse {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<uint64_t> expires_in;  // seconds
  std::optional<std::string> refresh_token_id;
  std::optional<std::string> desktop_session_id;
  std::optional<std::string> sync_device_id;
  std::optional<std::string> refresh_token_expires_at;
  std::optional<std::string> token_type;
  std::optional<std::string> user_email;
  std::optional<std::string> email;
  std::optional<std::string> user_name;
  std::optional<std::string> avatar_url;
  std::optional<TokenUserProfile> user;
};

// The answer read from a body, or the reader's description of the first fault
// ("duplicate field `accessToken`", "missing field `accessToken`", a type or
// syntax fault with its place).
Result<TokenResponse> parse_token_response(std::string_view body);

// The access token's payload (the second "."-separated piece, base64url without
// padding) as JSON, or nullopt when there is none or it does not decode. The
// signature is not checked: the claims only fill in the profile and expiry.
std::optional<Json> decode_jwt_payload(std::string_view access_token);

// The "exp" claim as an absolute time, when it is a non-negative integer; a
// value too large to represent is the latest representable time.
std::optional<WallTime> expiry_claim(std::string_view access_token);

// `now` plus `seconds`, or the latest representable time when that overflows.
WallTime add_seconds_clamped(WallTime now, uint64_t seconds);

// The session built from one answer at time `now`: expiry from `expiresIn`, else
// the "exp" claim; e-mail, name and avatar from the first candidate that is not
// blank once trimmed (the answer's own field, its nested profile, the claims).
AuthSession profile_from_claims(const TokenResponse& answer, WallTime now);

// True for "local@domain.tld"-like text: one "@" not first, a "." after it (not
// right after it), no white space, not ending with ".".
bool is_valid_email(std::string_view text);

struct DeviceIdentity {
  std::string device_fingerprint;
  std::string device_name;
  std::string device_os;
  std::optional<std::string> sync_device_id;
  std::optional<std::string> desktop_session_id;
};

// The request bodies, keys in the service's order; the two optional device ids
// are left out when absent.
Json login_request(const std::string& email, const std::string& password, const DeviceIdentity& device);
Json code_exchange_request(const std::string& code, const std::string& verifier, const DeviceIdentity& device);
Json refresh_request(const std::string& refresh_token, const DeviceIdentity& device);
Json revoke_request(const std::string& refresh_token);

}  // namespace tavorin::auth
