/*
 * Turns the service's JSON token answers into typed values and builds the JSON bodies sent to it.
 * parse_token_response is strict: a wrong type, a repeated key or two spellings of one field fail
 * the whole answer. Reading the access token's claims is lenient: whatever cannot be decoded
 * counts as absent, since a token may be opaque. profile_from_claims joins both into a session,
 * preferring the answer's own fields to its nested user and that to the claims.
 */
#include "auth/token_response.h"

#include <array>
#include <limits>
#include <set>
#include <vector>

#include "common/unicode_space.h"
#include "common/utf8.h"

namespace tavorin::auth {
namespace {

using Names = std::vector<const char*>;

// In this and the following lists the first name is also the one error messages use, whichever
// spelling the answer had. The order carries no preference, because field refuses an object that
// uses two names of one list.
const Names kAccessToken = {"accessToken", "access_token"};
const Names kRefreshToken = {"refreshToken", "refresh_token"};
const Names kExpiresIn = {"expiresIn", "expires_in"};
const Names kRefreshTokenId = {"refreshTokenId", "refresh_token_id"};
const Names kDesktopSessionId = {"desktopSessionId", "desktop_session_id"};
const Names kSyncDeviceId = {"syncDeviceId", "sync_device_id"};
const Names kRefreshTokenExpiresAt = {"refreshTokenExpiresAt", "refresh_token_expires_at"};
const Names kTokenType = {"tokenType", "token_type"};
const Names kUserEmail = {"userEmail", "user_email"};
const Names kEmail = {"email"};
const Names kUserName = {"userName", "user_name", "displayName", "display_name"};
const Names kAvatarUrl = {"avatarUrl", "avatar_url", "photoUrl", "photo_url", "picture"};
const Names kUser = {"user", "account", "profile"};
const Names kProfileEmail = {"email", "user_email"};
// A plain "name" is read only inside the nested user object; at the top level kUserName does not
// list it.
const Names kProfileName = {"name", "user_name", "displayName", "display_name"};

std::string type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer: return "integer";
    case Json::value_t::number_float: return "floating point";
    case Json::value_t::string: return "string";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

Error wrong_type(const Json& found, const char* expected, const char* field) {
  return fail("invalid type: " + type_name(found) + ", expected " + expected + " at field `" + field + "`");
}

// The value of a field written under one of its names, nullptr when absent or
// null; two of its names in one object are a fault.
Result<const Json*> field(const Json& object, const Names& names) {
  const Json* found = nullptr;
  for (const char* name : names) {
    auto it = object.find(name);
    if (it == object.end()) continue;
    // A null counts as a use of the name here, so {"accessToken": null, "access_token": "t"} is
    // refused too. Null becomes absent only after the loop.
    if (found) return fail(std::string("duplicate field `") + names.front() + "`");
    found = &*it;
  }
  if (found && found->is_null()) return static_cast<const Json*>(nullptr);
  return found;
}

// Absent and null give an empty optional, but an empty string is a value and is returned as one;
// blank values are dropped later, in first_filled.
Result<std::optional<std::string>> text_field(const Json& object, const Names& names) {
  TAVORIN_TRY(const Json* value, field(object, names));
  if (!value) return std::optional<std::string>();
  if (!value->is_string()) return wrong_type(*value, "a string", names.front());
  return std::optional<std::string>(value->get<std::string>());
}

Result<TokenUserProfile> read_profile(const Json& object) {
  TokenUserProfile profile;
  TAVORIN_TRY(profile.email, text_field(object, kProfileEmail));
  TAVORIN_TRY(profile.name, text_field(object, kProfileName));
  TAVORIN_TRY(profile.avatar_url, text_field(object, kAvatarUrl));
  return profile;
}

// Parses once more with a callback that sees every key of every object, since
// the document the parser builds keeps only one member per key.
Status refuse_repeated_keys(std::string_view body) {
  // One set of keys for each object that is still open, innermost last. {"a": 1, "b": {"a": 2}}
  // passes because the two "a" keys fall into different sets, while {"a": 1, "a": 2} is reported.
  // Arrays open no set, since objects inside them bring their own.
  std::vector<std::set<std::string>> open;
  std::optional<std::string> repeated;
  Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) open.emplace_back();
    if (event == Json::parse_event_t::object_end && !open.empty()) open.pop_back();
    if (event == Json::parse_event_t::key && !open.empty() && !repeated) {
      std::string key = parsed.get<std::string>();
      if (!open.back().insert(key).second) repeated = key;
    }
    return true;
  };
  // Only the callback's findings matter here; the parsed value is dropped.
  [[maybe_unused]] Json walked = Json::parse(body.begin(), body.end(), watch, false);
  if (repeated) return fail("duplicate field `" + *repeated + "`");
  return ok_status();
}

// A claim that is not a string is skipped, not refused. An empty string does end the search: with
// {"name": "", "displayName": "Ann"} the result is "", which first_filled then treats as blank.
std::optional<std::string> first_claim(const Json& claims, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    auto it = claims.find(key);
    if (it != claims.end() && it->is_string()) return it->get<std::string>();
  }
  return std::nullopt;
}

// The first candidate that is not blank once trimmed, trimmed.
std::optional<std::string> first_filled(std::initializer_list<const std::optional<std::string>*> candidates) {
  for (const auto* candidate : candidates) {
    if (!*candidate) continue;
    std::string_view trimmed = trim_unicode_space(**candidate);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::nullopt;
}

// This is the URL alphabet, so "+", "/" and the padding sign "=" all give -1 and make the decoder
// refuse the text.
int base64url_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// Collects 6 bits per character and emits a byte whenever 8 are there. "TWE" is 19, 22, 4, or 18
// bits: two bytes, "Ma", and two left-over zero bits. "TWF" would leave 01 and is refused.
std::optional<std::string> base64url_decode(std::string_view text) {
  // One character beyond a multiple of four carries only 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = base64url_value(c);
    if (v < 0) return std::nullopt;
    // Older bits fall off the top of the unsigned value, which does no harm: fewer than 8 of them
    // are still pending when a character is added.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  // Left-over bits must be zero, so each payload has one spelling.
  if (count > 0 && (bits & ((1u << count) - 1)) != 0) return std::nullopt;
  return out;
}

// Called after a request has written its own fields, so the device fields follow them in the body.
// An id that is not known is left out, not sent as null.
void put_device(Json& body, const DeviceIdentity& device) {
  body["deviceName"] = device.device_name;
  body["deviceOs"] = device.device_os;
  body["deviceFingerprint"] = device.device_fingerprint;
  if (device.sync_device_id) body["syncDeviceId"] = *device.sync_device_id;
  if (device.desktop_session_id) body["desktopSessionId"] = *device.desktop_session_id;
}

}  // namespace

Result<TokenResponse> parse_token_response(std::string_view body) {
  TAVORIN_TRY(Json value, parse_json(body));
  // Runs after parse_json has accepted the body, so malformed JSON is reported by the parser and
  // this step only looks for repeated keys. It covers the whole document, including fields that
  // are not read below.
  TAVORIN_CHECK(refuse_repeated_keys(body));
  if (!value.is_object()) return fail("invalid type: " + type_name(value) + ", expected struct TokenResponse");
  TokenResponse answer;
  TAVORIN_TRY(auto access, text_field(value, kAccessToken));
  // A null token ends up here as well, because text_field reports null as absent.
  if (!access) return fail("missing field `accessToken`");
  answer.access_token = *access;
  TAVORIN_TRY(answer.refresh_token, text_field(value, kRefreshToken));
  TAVORIN_TRY(const Json* expires, field(value, kExpiresIn));
  if (expires) {
    // The parser types whole numbers without a sign as unsigned, so 3600 is accepted, while -1,
    // 3600.0 and "3600" fail the answer.
    if (!expires->is_number_unsigned()) return wrong_type(*expires, "a non-negative integer", "expiresIn");
    answer.expires_in = expires->get<uint64_t>();
  }
  TAVORIN_TRY(answer.refresh_token_id, text_field(value, kRefreshTokenId));
  TAVORIN_TRY(answer.desktop_session_id, text_field(value, kDesktopSessionId));
  TAVORIN_TRY(answer.sync_device_id, text_field(value, kSyncDeviceId));
  TAVORIN_TRY(answer.refresh_token_expires_at, text_field(value, kRefreshTokenExpiresAt));
  TAVORIN_TRY(answer.token_type, text_field(value, kTokenType));
  TAVORIN_TRY(answer.user_email, text_field(value, kUserEmail));
  TAVORIN_TRY(answer.email, text_field(value, kEmail));
  TAVORIN_TRY(answer.user_name, text_field(value, kUserName));
  TAVORIN_TRY(answer.avatar_url, text_field(value, kAvatarUrl));
  TAVORIN_TRY(const Json* user, field(value, kUser));
  if (user) {
    if (!user->is_object()) return wrong_type(*user, "struct TokenUserProfile", "user");
    TAVORIN_TRY(answer.user, read_profile(*user));
  }
  return answer;
}

// Takes what lies between the first and the second dot, or all that follows the first when there
// is no second. The signature part is not examined, so the result says what the token claims and
// not that the claims are genuine.
std::optional<Json> decode_jwt_payload(std::string_view access_token) {
  size_t first = access_token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = access_token.substr(first + 1);
  std::string_view payload = rest.substr(0, rest.find('.'));
  auto bytes = base64url_decode(payload);
  if (!bytes) return std::nullopt;
  auto parsed = parse_json(*bytes);
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

// Room is the number of whole seconds left before the latest time. With 10 s of room, 9 gives now
// + 9 s, while 10 or more gives the maximum. The comparison comes before the cast, so a huge count
// can neither turn negative nor overflow the sum.
WallTime add_seconds_clamped(WallTime now, uint64_t seconds) {
  auto room = std::chrono::duration_cast<std::chrono::seconds>(WallTime::max() - now).count();
  if (room <= 0 || seconds >= static_cast<uint64_t>(room)) return WallTime::max();
  return now + std::chrono::seconds(static_cast<int64_t>(seconds));
}

// The claim counts seconds from the epoch, which is the default WallTime. A missing, negative or
// fractional exp gives no expiry, and access_token_expired then treats the session as expired.
std::optional<WallTime> expiry_claim(std::string_view access_token) {
  auto claims = decode_jwt_payload(access_token);
  if (!claims || !claims->is_object()) return std::nullopt;
  auto exp = claims->find("exp");
  if (exp == claims->end() || !exp->is_number_unsigned()) return std::nullopt;
  return add_seconds_clamped(WallTime{}, exp->get<uint64_t>());
}

// The answer's expires_in wins over the token's exp and is counted from the given time, so 3600
// means one hour after now and 0 means already expired.
AuthSession profile_from_claims(const TokenResponse& answer, WallTime now) {
  AuthSession session;
  session.access_token = answer.access_token;
  if (answer.expires_in)
    session.expires_at = add_seconds_clamped(now, *answer.expires_in);
  else
    session.expires_at = expiry_claim(answer.access_token);

  std::optional<std::string> email_claim, name_claim, picture_claim;
  if (auto claims = decode_jwt_payload(answer.access_token); claims && claims->is_object()) {
    email_claim = first_claim(*claims, {"email", "user_email"});
    name_claim = first_claim(*claims, {"name", "displayName", "display_name", "user_name"});
    picture_claim = first_claim(*claims, {"picture", "avatarUrl", "avatar_url", "photoUrl", "photo_url"});
  }
  // A named empty value, because first_filled takes addresses and needs something to point to when
  // the answer has no user.
  const std::optional<std::string> none;
  const auto& user = answer.user;
  session.email = first_filled({&answer.user_email, &answer.email, user ? &user->email : &none, &email_claim});
  session.user_name = first_filled({&answer.user_name, user ? &user->name : &none, &name_claim});
  session.avatar_url = first_filled({&answer.avatar_url, user ? &user->avatar_url : &none, &picture_claim});
  session.desktop_session_id = answer.desktop_session_id;
  session.sync_device_id = answer.sync_device_id;
  return session;
}

bool is_valid_email(std::string_view text) {
  std::string_view trimmed = trim_unicode_space(text);
  size_t at = trimmed.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  std::string_view domain = trimmed.substr(at + 1);
  // The search for a dot comes first because front needs a domain that is not empty.
  if (domain.find('.') == std::string_view::npos || domain.front() == '.') return false;
  if (trimmed.back() == '.') return false;
  // Steps by whole code points so that white space outside ASCII is found too. Bytes that are not
  // valid UTF-8 are stepped over and do not fail the check by themselves.
  for (size_t at = 0; at < trimmed.size();) {
    Utf8Step step = decode_utf8(trimmed, at);
    if (step.valid && is_unicode_white_space(step.code_point)) return false;
    at += step.length;
  }
  return true;
}

Json login_request(const std::string& email, const std::string& password, const DeviceIdentity& device) {
  Json body = Json::object();
  body["email"] = email;
  body["password"] = password;
  put_device(body, device);
  return body;
}

// The verifier is the secret half of the proof key; the sign-in address carried only the
// challenge.
Json code_exchange_request(const std::string& code, const std::string& verifier, const DeviceIdentity& device) {
  Json body = Json::object();
  body["code"] = code;
  body["codeVerifier"] = verifier;
  put_device(body, device);
  return body;
}

Json refresh_request(const std::string& refresh_token, const DeviceIdentity& device) {
  Json body = Json::object();
  body["refreshToken"] = refresh_token;
  put_device(body, device);
  return body;
}

// The refresh token alone names what to revoke, so no device fields are added.
Json revoke_request(const std::string& refresh_token) {
  Json body = Json::object();
  body["refreshToken"] = refresh_token;
  return body;
}

}  // namespace tavorin::auth
