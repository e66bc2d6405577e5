/*
 * Checks how the account client builds addresses and headers, reads answers and reports transport
 * failures. The address, header and message tests call the functions directly and need no server.
 * The others talk to a local fake service: a test scripts the next answer for a path, makes the
 * call, then compares the result or the fake's request log. Expected errors are mostly compared as
 * full sentences, so rewording a message in the client breaks these tests.
 */
#include "auth/account_client.h"

#include <gtest/gtest.h>

#include "testing/cpp/fake_hosted_service.h"

namespace tavorin::auth {
namespace {

using testing::fakes::FakeHostedService;
using testing::fakes::requests_to;
using enum AuthErrorKind;

// GTEST_SKIP returns from the function it stands in, so this must be used directly in a test body,
// and before the fake's addresses are needed.
#define REQUIRE_FAKE(fake) \
  if (!(fake).running()) GTEST_SKIP() << "node is not on PATH"

// Passes the fake's own certificate authority, without which its certificate would be refused, as
// the transport test shows.
AccountClient client_for(const FakeHostedService& fake) {
  auto client = AccountClient::create({fake.web_base(), fake.api_base(), fake.ca_bundle()});
  EXPECT_TRUE(client.ok());
  return std::move(client).value();
}

TEST(AccountClient, BaseAddresses) {
  // In turn: scheme and slash both added, plain HTTP with a port kept as given, and a complete
  // address left alone.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"api.example.com/v1", "https://api.example.com/v1/"},
      {"http://127.0.0.1:9/v1/", "http://127.0.0.1:9/v1/"},
      {"https://api.example.com/v1/", "https://api.example.com/v1/"},
  };
  for (const auto& [given, expected] : cases) {
    auto url = normalize_base_url(given);
    ASSERT_TRUE(url.ok()) << given;
    EXPECT_EQ(url->text(), expected);
  }
  // A scheme in capitals does not count as one: "https://" goes in front, and
  // the result no longer names the host that was meant.
  auto capitals = normalize_base_url("HTTPS://api.example.com/v1");
  EXPECT_FALSE(capitals.ok() && capitals->host() == "api.example.com");
  auto client = AccountClient::create({"https://tavorin.app", "https://api.tavorin.app/v1", ""});
  ASSERT_TRUE(client.ok());
  // One, two or no leading slashes must all land under "/v1/". The base is given without its
  // closing slash, so this also covers the slash being added.
  for (const char* path : {"auth/refresh", "/auth/refresh", "//auth/refresh"})
    EXPECT_EQ(client->api_endpoint_url(path)->text(), "https://api.tavorin.app/v1/auth/refresh") << path;
  // The query must survive the join unescaped, since callers pass it as part of the path.
  EXPECT_EQ(client->api_endpoint_url("velomar/sync/manifest?since=3")->text(),
            "https://api.tavorin.app/v1/velomar/sync/manifest?since=3");
  EXPECT_EQ(*client->forgot_password_url(), "https://tavorin.app/forgot-password");
  // Made without the URL parser: a missing host is told at once, a text only
  // the parser refuses at the first use.
  auto hostless = AccountClient::create({"https://tavorin.app", "https:///v1", ""});
  ASSERT_FALSE(hostless.ok());
  EXPECT_EQ(hostless.error().message(), "The auth server returned an invalid response: the URL has no host");
  // The blank inside the host is caught by create as well, before a parser is involved.
  EXPECT_EQ(AccountClient::create({"tavorin .app", "https://api.tavorin.app/v1", ""}).error().kind, kInvalidResponse);
  auto unparsable = AccountClient::create({"https://tavorin.app", "https://[::1", ""});
  // The text after the scheme starts with "[", which the plain check accepts; only the parser
  // notices that the bracket is never closed.
  ASSERT_TRUE(unparsable.ok());
  EXPECT_EQ(unparsable->api_endpoint_url("auth/refresh").error().kind, kInvalidResponse);
}

TEST(AccountClient, AuthorizationHeaders) {
  struct Case {
    const char* name;
    std::string token;
    std::optional<std::string> device;
    // An empty list can stand for refusal because a successful call always returns at least the
    // Authorization header.
    std::vector<http::Header> headers;  // empty: refused
  };
  // The blank device ends in U+2003, an em space, so trimming only ASCII blanks would fail that
  // case. The NUL token is built with an explicit length of 4; without it the string would end at
  // "to" and the case would test nothing.
  const std::vector<Case> cases = {
      {"no device", "tok", std::nullopt, {{"Authorization", "Bearer tok"}}},
      {"blank device", "tok", " \t\xE2\x80\x83", {{"Authorization", "Bearer tok"}}},
      {"device kept untrimmed", "tok", " dev", {{"Authorization", "Bearer tok"}, {"X-Tavorin-Device-Id", " dev"}}},
      {"tab in device", "tok", "a\tb", {{"Authorization", "Bearer tok"}, {"X-Tavorin-Device-Id", "a\tb"}}},
      {"line feed in device", "tok", "a\nb", {}},
      {"DEL in token", "to\x7fk", std::nullopt, {}},
      {"NUL in token", std::string("to\0k", 4), std::nullopt, {}},
  };
  for (const auto& c : cases) {
    auto got = apply_auth_headers(c.token, c.device);
    if (c.headers.empty()) {
      ASSERT_FALSE(got.ok()) << c.name;
      EXPECT_EQ(got.error().message(), "The auth server returned an invalid response: failed to parse header value");
    } else {
      ASSERT_TRUE(got.ok()) << c.name;
      EXPECT_EQ(*got, c.headers) << c.name;
    }
  }
}

TEST(AccountClient, ErrorCodesAndMessages) {
  // The third case holds a known code under "error" but a number under "code", and must give ""
  // without falling back. The fifth is valid JSON but not an object.
  const std::vector<std::pair<const char*, const char*>> codes = {
      {R"({"code":"invalid_refresh_token"})", "invalid_refresh_token"},
      {R"({"error":"expired_refresh_token"})", "expired_refresh_token"},
      {R"({"code":5,"error":"invalid_refresh_token"})", ""},
      {R"({"code":"a","error":"b"})", "a"},
      {R"(["code"])", ""},
      {"not json", ""},
  };
  for (const auto& [body, code] : codes) EXPECT_EQ(parse_api_error_code(body), code) << body;
  // The blanks around the text must be kept: the function hands the message back as it was
  // written.
  EXPECT_EQ(error_message_from_body(R"({"message":" Hi "})"), " Hi ");
  EXPECT_EQ(error_message_from_body(R"({"message":1})"), std::nullopt);
  EXPECT_EQ(normalize_login_message("Password INCORRECT"), "Email or password is incorrect.");
  // Holds "password" but not "incorrect", so it must pass over the first pair and match on
  // "invalid" and "email".
  EXPECT_EQ(normalize_login_message("invalid email or password"), "Enter a valid email address.");
  EXPECT_EQ(normalize_login_message(" Try Later "), " Try Later ");
}

// The two readers over real answers of the fake, scripted per case.
TEST(AccountClient, ReadsTheServiceAnswersByOneSetOfRules) {
  FakeHostedService fake;
  REQUIRE_FAKE(fake);
  AccountClient client = client_for(fake);
  std::string access = fake.seed_session({{"email", "ann@example.com"}})["accessToken"];
  // 500 characters over the quoting limit, so the expected sentences end after the first 2000.
  const std::string long_body(2500, 'x');
  struct Case {
    const char* name;
    int status;
    std::string body;
    // Left empty when the authorised request is expected to succeed. The token request has no such
    // case: each row expects it to fail.
    std::string authorised;  // the sentence of an authorised request
    std::string token;       // the sentence of a token request
  };
  // The rows where the two sentences differ show what sets the readers apart: a bare 401 means an
  // expired access token for one and a new sign-in for the other, and a 2xx object that is no
  // token answer is still good JSON for an authorised call.
  const std::vector<Case> cases = {
      {"429 with a refresh-token code stays rate limited", 429, R"({"code":"invalid_refresh_token"})",
       "The auth server rate limited this request. Try again later.",
       "The auth server rate limited this request. Try again later."},
      {"401 with expired_refresh_token", 401, R"({"code":"expired_refresh_token"})", "Please sign in again.",
       "Please sign in again."},
      {"401 without a code", 401, "", "Access token expired.", "Please sign in again."},
      {"reuse code on 400", 400, R"({"error":"invalid_refresh_token_reuse"})", "Please sign in again.",
       "Please sign in again."},
      {"a number code does not fall back to error", 400, R"({"code":1,"error":"invalid_refresh_token"})",
       R"(The auth server returned an invalid response: HTTP 400 from auth server. {"code":1,"error":"invalid_refresh_token"})",
       R"(The auth server returned an invalid response: HTTP 400 from auth server. {"code":1,"error":"invalid_refresh_token"})"},
      {"403 with a body that is not JSON", 403, "<h1>no</h1>",
       "The auth server returned an invalid response: HTTP 403 from auth server. <h1>no</h1>",
       "The auth server returned an invalid response: HTTP 403 from auth server. <h1>no</h1>"},
      {"403 with an empty body", 403, "", "The auth server returned an invalid response: HTTP 403 from auth server. ",
       "The auth server returned an invalid response: HTTP 403 from auth server. "},
      {"a long body is cut", 500, long_body,
       "The auth server returned an invalid response: HTTP 500 from auth server. " + long_body.substr(0, 2000),
       "The auth server returned an invalid response: HTTP 500 from auth server. " + long_body.substr(0, 2000)},
      {"a redirect is not followed", 302, "",
       "The auth server returned an invalid response: HTTP 302 from auth server. ",
       "The auth server returned an invalid response: HTTP 302 from auth server. "},
      {"2xx with an empty body", 200, "", "The auth server returned an invalid response: error decoding response body",
       "The auth server returned an invalid response: error decoding response body"},
      {"2xx that is not a token answer", 200, R"({"accessToken":"a","access_token":"b"})", "",
       "The auth server returned an invalid response: error decoding response body"},
  };
  for (const auto& c : cases) {
    // Each case makes two requests, so the same answer is scripted once for each path. These paths
    // carry the "/v1" of the base address, while the client is given only the part after it.
    for (const char* path : {"/v1/velomar/usage", "/v1/auth/refresh"}) {
      Json script = {{"path", path}, {"status", c.status}, {"body", c.body}};
      if (c.status == 302) script["body"] = "";
      fake.next(script);
    }
    auto authorised = client.send_authorized_get("velomar/usage", access, std::nullopt);
    if (c.authorised.empty()) {
      EXPECT_TRUE(authorised.ok()) << c.name;
    } else {
      ASSERT_FALSE(authorised.ok()) << c.name;
      EXPECT_EQ(authorised.error().message(), c.authorised) << c.name;
    }
    // The refresh token's value does not matter, as the scripted answer is returned whatever is
    // sent.
    auto token = client.post_token_request("auth/refresh", Json{{"refreshToken", "x"}});
    ASSERT_FALSE(token.ok()) << c.name;
    EXPECT_EQ(token.error().message(), c.token) << c.name;
  }
}

TEST(AccountClient, HandsAnyJsonValueBackAndSendsTheDeviceHeaderOnlyWhenUsable) {
  FakeHostedService fake;
  REQUIRE_FAKE(fake);
  AccountClient client = client_for(fake);
  std::string access = fake.seed_session({{"email", "ann@example.com"}})["accessToken"];
  // None of these is an object, and "null" is the sharpest case: it must come back as a value and
  // not be taken for a failed parse.
  for (const char* body : {R"(["a",1])", R"("text")", "42", "null"}) {
    fake.next({{"path", "/v1/velomar/marlux/route"}, {"body", body}});
    auto got = client.send_authorized_post("velomar/marlux/route", access, nullptr, std::nullopt);
    ASSERT_TRUE(got.ok()) << body;
    // Comparing the dumped text checks type as well as value: the string "text" keeps its quotes.
    EXPECT_EQ(dump_json(*got), body);
  }
  // Empties the log of the posts above, so the counts and positions below refer only to the next
  // calls.
  fake.clear_requests();
  ASSERT_TRUE(client.send_authorized_get("velomar/usage", access, "   ").ok());
  ASSERT_TRUE(client.send_authorized_get("velomar/usage", access, "dev\t1").ok());
  auto refused = client.send_authorized_get("velomar/usage", access, "dev\n1");
  EXPECT_EQ(refused.error().message(), "The auth server returned an invalid response: failed to parse header value");
  auto log = fake.requests();
  // Three calls were made but two arrived, which shows that the header is checked before the
  // request goes out.
  ASSERT_EQ(log.size(), 2u) << "the line feed must send nothing";
  // The fake logs header names in lower case, so the lookups must use that form.
  EXPECT_FALSE(log[0]["headers"].contains("x-tavorin-device-id"));
  EXPECT_EQ(log[1]["headers"]["x-tavorin-device-id"], "dev\t1");

  fake.clear_requests();
  ASSERT_TRUE(client.revoke_refresh_token(access, "rt-x").ok());
  log = fake.requests();
  ASSERT_EQ(log.size(), 1u);
  // The two tokens must not be swapped: the refresh token being revoked goes in the body, and the
  // access token authorises the call in the header.
  EXPECT_EQ(log[0]["body"], R"({"refreshToken":"rt-x"})");
  EXPECT_EQ(log[0]["headers"]["authorization"], "Bearer " + access);
  EXPECT_FALSE(log[0]["headers"].contains("x-tavorin-device-id"));
}

TEST(AccountClient, TransportFailuresAreNetworkErrors) {
  FakeHostedService fake;
  REQUIRE_FAKE(fake);
  AccountClient client = client_for(fake);
  fake.next({{"path", "/v1/velomar/usage"}, {"drop", true}});
  auto dropped = client.send_authorized_get("velomar/usage", "tok", std::nullopt);
  // The connection ends without an answer, so there is no status to read and the failure must be
  // told apart from a refusal by the server.
  EXPECT_EQ(dropped.error().kind, kNetwork);

  // Without the test authority the fake's certificate is not trusted.
  auto untrusted = AccountClient::create({fake.web_base(), fake.api_base(), ""});
  EXPECT_EQ(untrusted->send_authorized_get("velomar/usage", "tok", std::nullopt).error().kind, kNetwork);

  // Plain HTTP to anything but this machine is refused before a connection.
  auto plain = AccountClient::create({"http://tavorin.invalid/", "http://tavorin.invalid/v1/", ""});
  auto refused = plain->send_authorized_get("velomar/usage", "tok", std::nullopt);
  EXPECT_EQ(refused.error().kind, kNetwork);
  // The kind alone proves little: names under ".invalid" never resolve, so a failed lookup would
  // be a network error too. The text must mention "http" to point to the scheme as the cause.
  EXPECT_NE(refused.error().text.find("http"), std::string::npos) << refused.error().text;
}

}  // namespace
}  // namespace tavorin::auth
