/*
 * Follows the token answer from raw body to finished session, then checks the e-mail rule and the
 * request bodies built for the account endpoints. The tests are tables of cases walked by a loop,
 * except for the request bodies, which are compared one by one as text. Tokens are put together by
 * two local helpers, and a fixed time is passed in wherever the current time matters, so expected
 * expiries are exact. The tests share no mutable state and can run in any order.
 */
#include "auth/token_response.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "common/base64.h"

namespace tavorin::auth {
namespace {

// Turns standard base64 into the URL form a token piece uses: the "=" padding is dropped, then "+"
// becomes "-" and "/" becomes "_". For example "{}" encodes as "e30=" and comes out as "e30", the
// piece written by hand in the claims test.
std::string base64url(const std::string& bytes) {
  std::string text = base64_encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return text;
}

// Only the payload varies. The header and the ".sig" ending are fixed, which is enough because the
// signature is not checked when claims are read. Neither encoded piece can contain a ".", so the
// separators stay unambiguous.
std::string jwt(const std::string& payload) {
  return base64url(R"({"alg":"none"})") + "." + base64url(payload) + ".sig";
}

// Earlier than the 1900000000 used as the "exp" claim below, so an expiry counted from `expiresIn`
// (1800000600 for 600 seconds) cannot be mistaken for one taken from the claim.
const WallTime kNow = WallTime{} + std::chrono::seconds(1'800'000'000);

TEST(TokenResponse, AcceptedAnswers) {
  struct Case {
    const char* body;
    std::function<void(const TokenResponse&)> check;
  };
  // Between them the rows mix camel-case and snake-case keys and use other accepted names such as
  // "account", "photo_url" and "displayName". White space after the closing brace is allowed.
  const std::vector<Case> cases = {
      {R"({"access_token":"a.b.c","expires_in":null})",
       [](const TokenResponse& t) {
         EXPECT_EQ(t.access_token, "a.b.c");
         // The key is present here but null, which must read the same as a key that was left out.
         EXPECT_FALSE(t.expires_in);
         EXPECT_FALSE(t.refresh_token);
       }},
      {R"({"accessToken":"t","expiresIn":3600,"refresh_token":"r","unknown":[1,{"x":1}]})",
       [](const TokenResponse& t) {
         // The unknown key holds an array with an object inside, so the reader has to pass over a
         // whole nested value to accept this body.
         EXPECT_EQ(t.expires_in, 3600u);
         EXPECT_EQ(t.refresh_token, "r");
       }},
      {R"({"accessToken":"t","user":null})", [](const TokenResponse& t) { EXPECT_FALSE(t.user); }},
      {R"({"accessToken":"t","account":{"user_email":"e","display_name":"n","photo_url":"p"}})",
       [](const TokenResponse& t) {
         // ASSERT, because the next lines dereference the optional. It returns from this lambda
         // only, which works because the lambda returns void.
         ASSERT_TRUE(t.user);
         EXPECT_EQ(t.user->email, "e");
         EXPECT_EQ(t.user->name, "n");
         EXPECT_EQ(t.user->avatar_url, "p");
       }},
      {R"({"accessToken":"t","picture":"p","displayName":"d"})",
       [](const TokenResponse& t) {
         EXPECT_EQ(t.avatar_url, "p");
         EXPECT_EQ(t.user_name, "d");
       }},
      {"{\"accessToken\":\"t\",\"expiresIn\":18446744073709551615} \t\r\n",
       [](const TokenResponse& t) { EXPECT_EQ(t.expires_in, UINT64_MAX); }},
  };
  for (const auto& c : cases) {
    auto read = parse_token_response(c.body);
    ASSERT_TRUE(read.ok()) << c.body << ": " << read.error();
    c.check(*read);
  }
}

TEST(TokenResponse, RefusedAnswersNameTheirFault) {
  // A duplicate is reported under the field's main name, whichever names were written: "userName"
  // with "displayName" gives `userName`, and "user" with "profile" gives `user`. A null
  // `accessToken` counts as missing, not as a wrong type. 3600.0 and 1e3 are whole numbers but not
  // integer literals, so they are refused.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({"accessToken":"a","accessToken":"b"})", "duplicate field `accessToken`"},
      {R"({"accessToken":"a","access_token":"b"})", "duplicate field `accessToken`"},
      {R"({"accessToken":"a","userName":"u","displayName":"d"})", "duplicate field `userName`"},
      {R"({"accessToken":"a","user":{"email":"x","user_email":"y"}})", "duplicate field `email`"},
      {R"({"accessToken":"a","user":{"name":"x","name":"y"}})", "duplicate field `name`"},
      {R"({"accessToken":"a","user":{},"profile":{}})", "duplicate field `user`"},
      {R"({"accessToken":"a","expiresIn":3600.0})", "expected a non-negative integer"},
      {R"({"accessToken":"a","expiresIn":1e3})", "expected a non-negative integer"},
      {R"({"accessToken":"a","expiresIn":-1})", "expected a non-negative integer"},
      {R"({"accessToken":"a","expiresIn":"3600"})", "expected a non-negative integer"},
      {R"({"accessToken":"a","userEmail":5})", "expected a string at field `userEmail`"},
      {R"({"accessToken":"a","user":"x"})", "expected struct TokenUserProfile"},
      {R"({"accessToken":"a","user":true})", "expected struct TokenUserProfile"},
      {R"({"refreshToken":"r"})", "missing field `accessToken`"},
      {R"({"accessToken":null})", "missing field `accessToken`"},
      {R"(["accessToken"])", "expected struct TokenResponse"},
      {R"({"accessToken":"a"} x)", "syntax error"},
      {R"({"accessToken":"a"}{})", "syntax error"},
      {"", "syntax error"},
  };
  for (const auto& [body, fault] : cases) {
    auto read = parse_token_response(body);
    ASSERT_FALSE(read.ok()) << body;
    // A substring search, so the reader may add the place of the fault around the expected words.
    EXPECT_NE(read.error().find(fault), std::string::npos) << body << " -> " << read.error();
  }
}

TEST(TokenResponse, SessionFromTheAnswerAndItsClaims) {
  struct Case {
    const char* name;
    std::string body;
    // Filled by position: token, e-mail, name, avatar, desktop session id, sync device id, expiry.
    // The whole session is compared, so a field filled by mistake fails the case too.
    AuthSession expected;
  };
  // An empty "email" claim is the e-mail claim: "user_email" is not looked at.
  const std::string claims_token = jwt(
      R"({"email":"","user_email":"claim@x.io","name":"Claim","picture":"pic","avatarUrl":"later","exp":1900000000})");
  // A claim that is not a string is passed over for the next key.
  const std::string number_email_token = jwt(R"({"email":5,"user_email":"claim@x.io"})");
  // The token "plain" has no "." and so carries no claims, which isolates the answer's own fields.
  // Trimming applies to the profile texts only: " ds " and the empty device id are expected back
  // exactly as sent.
  const std::vector<Case> cases = {
      {"expiresIn wins over the claim",
       R"({"accessToken":")" + claims_token + R"(","expiresIn":600})",
       {claims_token, std::nullopt, "Claim", "pic", std::nullopt, std::nullopt, kNow + std::chrono::seconds(600)}},
      {"the claim's expiry without expiresIn",
       R"({"accessToken":")" + claims_token + R"("})",
       {claims_token, std::nullopt, "Claim", "pic", std::nullopt, std::nullopt,
        WallTime{} + std::chrono::seconds(1900000000)}},
      {"a number e-mail claim gives way to the next key",
       R"({"accessToken":")" + number_email_token + R"("})",
       {number_email_token, "claim@x.io", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"expiresIn 0 expires at once",
       R"({"accessToken":"plain","expiresIn":0})",
       {"plain", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, kNow}},
      {"blank candidates are skipped, the chosen one trimmed with its capitals",
       R"({"accessToken":"plain","userEmail":"   ","email":" Ann@Example.COM ","user":{"name":"  Nested "},"desktopSessionId":" ds ","syncDeviceId":""})",
       {"plain", "Ann@Example.COM", "Nested", std::nullopt, " ds ", "", std::nullopt}},
      {"the answer's own fields before the profile and the claims",
       R"({"accessToken":")" + claims_token +
           R"(","userEmail":"own@x.io","avatarUrl":"own.png","user":{"email":"nested@x.io","avatarUrl":"n.png"}})",
       {claims_token, "own@x.io", "Claim", "own.png", std::nullopt, std::nullopt,
        WallTime{} + std::chrono::seconds(1900000000)}},
      {"a huge expiresIn clamps to the latest time",
       R"({"accessToken":"plain","expiresIn":18446744073709551615})",
       {"plain", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, WallTime::max()}},
  };
  for (const auto& c : cases) {
    auto read = parse_token_response(c.body);
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
    EXPECT_EQ(profile_from_claims(*read, kNow), c.expected) << c.name;
  }
}

TEST(TokenResponse, ClaimsAndTheirExpiry) {
  struct Case {
    std::string token;
    std::optional<WallTime> expiry;
  };
  // The largest 64-bit value, 18446744073709551615, is still an integer and clamps to the latest
  // time, while 99999999999999999999 does not fit and yields no expiry. A token of two pieces is
  // enough, but padding or a "+" in the payload makes it undecodable.
  const std::vector<Case> cases = {
      {jwt(R"({"exp":1900000000})"), WallTime{} + std::chrono::seconds(1900000000)},
      {base64url(R"({"alg":"none"})") + "." + base64url(R"({"exp":5})"), WallTime{} + std::chrono::seconds(5)},
      {jwt(R"({"exp":-5})"), std::nullopt},
      {jwt(R"({"exp":5.5})"), std::nullopt},
      {jwt(R"({"exp":"5"})"), std::nullopt},
      {jwt(R"([5])"), std::nullopt},
      {jwt(R"({"exp":99999999999999999999})"), std::nullopt},
      {jwt(R"({"exp":18446744073709551615})"), WallTime::max()},
      {"no-dots-at-all", std::nullopt},
      {"a." + base64url(R"({"exp":5})") + "==.sig", std::nullopt},
      {"a.e30=.sig", std::nullopt},
      {"a.e3+.sig", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(expiry_claim(c.token), c.expiry) << c.token;
  // "e30" is "{}", so an empty object counts as decoded claims, with or without a third piece.
  for (const char* token : {"a.e30.sig", "a.e30"}) {
    auto claims = decode_jwt_payload(token);
    ASSERT_TRUE(claims) << token;
    EXPECT_EQ(dump_json(*claims), "{}");
  }
  EXPECT_FALSE(decode_jwt_payload("a.bm90IGpzb24.sig"));  // "not json"
}

TEST(TokenResponse, EmailCheck) {
  // White space around the address is tolerated but not inside it, and the bytes C2 A0, a no-break
  // space in UTF-8, count as white space. A second "@" does not disqualify the text.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"a@b.co", true},   {"  a@b.co \n", true}, {"a@b@c.de", true},  {"@b.co", false},          {"a@.b.co", false},
      {"a@b.co.", false}, {"a@bco", false},      {"a b@c.de", false}, {"a@b.c\xC2\xA0o", false}, {"", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(is_valid_email(text), valid) << text;
}

TEST(TokenResponse, RequestBodiesKeepTheirKeyOrderAndLeaveOutAbsentIds) {
  // The two identities differ only in the optional ids, so any difference between their bodies
  // comes from those ids.
  DeviceIdentity bare{"tavorin-device-x", "Tavorin desktop", "linux", std::nullopt, std::nullopt};
  DeviceIdentity known = bare;
  known.sync_device_id = "sd";
  known.desktop_session_id = "ds";
  // Compared as dumped text and not as parsed JSON, since equal objects with reordered keys would
  // otherwise pass.
  EXPECT_EQ(
      dump_json(refresh_request("rt", bare)),
      R"({"refreshToken":"rt","deviceName":"Tavorin desktop","deviceOs":"linux","deviceFingerprint":"tavorin-device-x"})");
  EXPECT_EQ(
      dump_json(refresh_request("rt", known)),
      R"({"refreshToken":"rt","deviceName":"Tavorin desktop","deviceOs":"linux","deviceFingerprint":"tavorin-device-x","syncDeviceId":"sd","desktopSessionId":"ds"})");
  EXPECT_EQ(
      dump_json(login_request("e", "p", bare)),
      R"({"email":"e","password":"p","deviceName":"Tavorin desktop","deviceOs":"linux","deviceFingerprint":"tavorin-device-x"})");
  EXPECT_EQ(
      dump_json(code_exchange_request("c", "v", known)),
      R"({"code":"c","codeVerifier":"v","deviceName":"Tavorin desktop","deviceOs":"linux","deviceFingerprint":"tavorin-device-x","syncDeviceId":"sd","desktopSessionId":"ds"})");
  EXPECT_EQ(dump_json(revoke_request("rt")), R"({"refreshToken":"rt"})");
}

}  // namespace
}  // namespace tavorin::auth
