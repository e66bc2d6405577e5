// The fake hosted service on its own, before any product code relies on it:
// what it answers, how its tokens rotate and expire, and what its control
// routes script and record.
#include "testing/cpp/fake_hosted_service.h"

#include <gtest/gtest.h>

#include "common/base64.h"
#include "common/http_client.h"

namespace tavorin::testing::fakes {
namespace {

// What the tests look at in a response. completed is false when the exchange broke off, as after a
// scripted drop, and then status and body are no server's answer.
struct Answer {
  long status = 0;
  std::string body;
  std::optional<std::string> location;
  bool completed = false;
  // A body that isn't JSON becomes null, so a wrong answer fails an expectation on its fields
  // instead of dereferencing an empty result.
  Json json() const { return parse_json(body).ok() ? *parse_json(body) : Json(); }
};

// Sends one request as the app would, outside the control routes, so it lands in the fake's log.
// The path has no leading slash because web_base() ends in one. Without a bearer no Authorization
// header is sent, which the 401 checks rely on.
Answer send(FakeHostedService& fake, const std::string& method, const std::string& path,
            const std::optional<Json>& body = std::nullopt, const std::string& bearer = "") {
  http::Request request;
  request.url = *http::Url::parse(fake.web_base() + path);
  request.method = method;
  request.ca_bundle = fake.ca_bundle();
  request.direct = true;
  if (body) request.body = dump_json(*body);
  if (!bearer.empty()) request.headers = {{"Authorization", "Bearer " + bearer}};
  http::Client client;
  auto got = client.send(request);
  return {got.status, got.body, got.header("location"), got.completed()};
}

// Reads the claims from the middle part of a JWT without checking its signature. In "aaa.bbbb.cc"
// the dots are at 3 and 8, so 8 - 3 - 1 = 4 characters are taken from position 4. The token must
// be well formed, as both decoding results are dereferenced unchecked.
Json claims_of(const std::string& token) {
  size_t first = token.find('.');
  std::string payload = token.substr(first + 1, token.find('.', first + 1) - first - 1);
  // JWTs use the URL alphabet without padding, so '-' and '_' are mapped back and '=' is added up
  // to a multiple of 4: 10 characters get two.
  for (char& c : payload) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (payload.size() % 4) payload += '=';
  return *parse_json(*base64_decode(payload));
}

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in and
// has to leave the test itself.
#define REQUIRE_FAKE(fake) \
  if (!(fake).running()) GTEST_SKIP() << "node is not on PATH"

// Follows one chain of refresh tokens: the first is traded for a second, then shown again, which
// must cost the second its validity too. Each step depends on the one before, so the order can't
// change.
TEST(FakeHostedService, RotatesRefreshTokensAndEndsAChainOnReuse) {
  FakeHostedService fake;
  REQUIRE_FAKE(fake);
  Json seeded = fake.seed_session({{"email", "ann@example.com"}, {"name", "Ann"}, {"picture", "https://p/a.png"}});
  std::string first = seeded["refreshToken"];

  Answer renewed = send(fake, "POST", "v1/auth/refresh", Json{{"refreshToken", first}});
  ASSERT_EQ(renewed.status, 200) << renewed.body;
  Json answer = renewed.json();
  std::string second = answer["refreshToken"];
  EXPECT_NE(second, first);
  EXPECT_EQ(answer["userEmail"], "ann@example.com");
  EXPECT_EQ(answer["expiresIn"], 3600);
  Json claims = claims_of(answer["accessToken"]);
  // Only the presence of these claims is checked here, since values such as the expiry differ from
  // run to run.
  for (const char* claim : {"sub", "email", "name", "picture", "exp"}) EXPECT_TRUE(claims.contains(claim)) << claim;
  EXPECT_EQ(claims["picture"], "https://p/a.png");

  // The first token was spent by the renewal above, so this is a reuse and has its own code,
  // unlike a token the service never issued.
  Answer reused = send(fake, "POST", "v1/auth/refresh", Json{{"refreshToken", first}});
  EXPECT_EQ(reused.status, 401);
  EXPECT_EQ(reused.json()["code"], "invalid_refresh_token_reuse");
  // The reuse ended the chain: the token it rotated into is refused as well.
  EXPECT_EQ(send(fake, "POST", "v1/auth/refresh", Json{{"refreshToken", second}}).json()["code"],
            "invalid_refresh_token");
  EXPECT_EQ(send(fake, "POST", "v1/auth/refresh", Json{{"refreshToken", "rt-unknown"}}).json()["code"],
            "invalid_refresh_token");

  // A new seed starts a fresh chain, unaffected by the one ended above. The control route then
  // marks its token expired, so no real time has to pass.
  std::string third = fake.seed_session({{"email", "ann@example.com"}})["refreshToken"];
  fake.control("POST", "refresh-tokens", {{"refreshToken", third}, {"state", "expired"}});
  EXPECT_EQ(send(fake, "POST", "v1/auth/refresh", Json{{"refreshToken", third}}).json()["code"],
            "expired_refresh_token");
}

TEST(FakeHostedService, ServesVelomarOnlyWithALiveAccessTokenAndLogsEveryRequest) {
  FakeHostedService fake;
  REQUIRE_FAKE(fake);
  Json seeded = fake.seed_session({{"email", "ben@example.com"}});
  std::string access = seeded["accessToken"];
  // Empties the log so that the count and log[0] below refer to this test's own calls.
  fake.clear_requests();

  const std::vector<std::pair<std::string, std::string>> routes = {
      {"GET", "v1/velomar/usage"},
      {"GET", "v1/velomar/tolvan/usage"},
      {"GET", "v1/velomar/tolvan/models"},
      {"GET", "v1/velomar/marlux/status"},
      {"GET", "v1/velomar/marlux/usage"},
      {"GET", "v1/velomar/marlux/models"},
      {"POST", "v1/velomar/marlux/route"},
      {"POST", "v1/velomar/zevra/search"},
      {"POST", "v1/velomar/zevra/emails/send"},
      {"POST", "v1/velomar/zevra/emails/schedule"},
  };
  for (const auto& [method, path] : routes) {
    // Only POST routes get a body. Every route is then called twice, with the token and without
    // it, to show that the token alone decides between 200 and 401.
    std::optional<Json> body = method == "POST" ? std::optional<Json>(Json{{"query", "q"}}) : std::nullopt;
    EXPECT_EQ(send(fake, method, path, body, access).status, 200) << path;
    EXPECT_EQ(send(fake, method, path, body).status, 401) << path;
  }
  EXPECT_EQ(send(fake, "GET", "v1/velomar/usage", std::nullopt, access).json()["subject"], "ben@example.com");
  EXPECT_TRUE(send(fake, "GET", "v1/velomar/tolvan/models", std::nullopt, access).json().is_array());

  auto log = fake.requests();
  // Ten routes called twice plus the two single calls make 22. Refused requests are therefore
  // logged as well, while the control calls are not.
  ASSERT_EQ(log.size(), routes.size() * 2 + 2);
  EXPECT_EQ(log[0]["method"], "GET");
  EXPECT_EQ(log[0]["target"], "/v1/velomar/usage");
  EXPECT_EQ(log[0]["headers"]["authorization"], "Bearer " + access);

  // The usage answers come in the strict shape, or on request in the loose one.
  EXPECT_TRUE(
      send(fake, "GET", "v1/velomar/tolvan/usage", std::nullopt, access).json().contains("creditsLimitPerMonth"));
  // The shape stays in force until it is set again. In the loose one limits and counts arrive as
  // strings, such as "300" and "12", while the error rate is still a number.
  fake.control("POST", "usage-shape", Json{{"shape", "loose"}});
  EXPECT_EQ(send(fake, "GET", "v1/velomar/tolvan/usage", std::nullopt, access).json()["usage"]["creditsLimit"], "300");
  EXPECT_EQ(send(fake, "GET", "v1/velomar/usage", std::nullopt, access).json()["zevra"]["searchCreditsUsed"], "12");
  EXPECT_EQ(send(fake, "GET", "v1/velomar/marlux/usage", std::nullopt, access).json()["usage"]["errorRate"], 2.345);
  // Back to strict, where the limit is a number again.
  fake.control("POST", "usage-shape", Json{{"shape", "strict"}});
  EXPECT_EQ(send(fake, "GET", "v1/velomar/marlux/usage", std::nullopt, access).json()["usage"]["requestsLimit"], 500);

  // Ends the access token used so far, so the revoke checks below need newly seeded sessions.
  fake.control("POST", "access-tokens/expire", Json::object());
  EXPECT_EQ(send(fake, "GET", "v1/velomar/usage", std::nullopt, access).status, 401);

  // Revoking needs the bearer token, and ends the refresh token.
  std::string refresh = fake.seed_session({{"email", "ben@example.com"}})["refreshToken"];
  // The bearer comes from a second session of the same account, not from the one whose refresh
  // token is revoked.
  std::string fresh = fake.seed_session({{"email", "ben@example.com"}})["accessToken"];
  EXPECT_EQ(send(fake, "POST", "v1/auth/revoke", Json{{"refreshToken", refresh}}).status, 401);
  EXPECT_EQ(send(fake, "POST", "v1/auth/revoke", Json{{"refreshToken", refresh}}, fresh).status, 200);
  EXPECT_EQ(send(fake, "POST", "v1/auth/refresh", Json{{"refreshToken", refresh}}).json()["code"],
            "invalid_refresh_token");
}

TEST(FakeHostedService, PlaysScriptedAnswersInOrderThenItsOwn) {
  FakeHostedService fake;
  REQUIRE_FAKE(fake);
  std::string access = fake.seed_session({{"email", "cy@example.com"}})["accessToken"];
  // Three answers are queued for one path and used up one per request: 500, 429, then a dropped
  // connection. The fourth request finds the queue empty and gets the service's own 200.
  fake.next({{"path", "/v1/velomar/usage"}, {"status", 500}, {"body", "broken"}, {"contentType", "text/plain"}});
  fake.next({{"path", "/v1/velomar/usage"}, {"status", 429}, {"body", R"({"code":"invalid_refresh_token"})"}});
  fake.next({{"path", "/v1/velomar/usage"}, {"drop", true}});
  Answer first = send(fake, "GET", "v1/velomar/usage", std::nullopt, access);
  EXPECT_EQ(first.status, 500);
  EXPECT_EQ(first.body, "broken");
  EXPECT_EQ(send(fake, "GET", "v1/velomar/usage", std::nullopt, access).status, 429);
  // A dropped connection has no status to compare, so completed is the thing to check.
  EXPECT_FALSE(send(fake, "GET", "v1/velomar/usage", std::nullopt, access).completed);
  EXPECT_EQ(send(fake, "GET", "v1/velomar/usage", std::nullopt, access).status, 200);

  fake.next({{"path", "/v1/velomar/usage"}, {"status", 200}, {"body", "[1]"}, {"delayMs", 300}});
  // The clock starts before the request is sent, and only a lower bound is checked, so a slow
  // machine can't fail the test.
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(send(fake, "GET", "v1/velomar/usage", std::nullopt, access).body, "[1]");
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
}

TEST(FakeHostedService, WritesTokenAnswersInTheShapeAsked) {
  FakeHostedService fake;
  REQUIRE_FAKE(fake);
  struct Case {
    Json shape;
    std::string expect_in_body;
  };
  // Each case pairs a token shape with text expected in the raw body. Parsing first would hide the
  // difference between 3600.0 and 3600, or a key that appears twice.
  const std::vector<Case> cases = {
      {{{"style", "snake"}}, R"("access_token":)"},
      {{{"style", "nested"}}, R"("user":{"email":"dee@example.com")"},
      {{{"style", "duplicate"}}, R"("accessToken":)"},
      {{{"style", "aliased"}}, R"("access_token":)"},
      {{{"expiresInText", "3600.0"}}, R"("expiresIn":3600.0)"},
      {{{"expiresIn", 70}}, R"("expiresIn":70)"},
  };
  for (const auto& c : cases) {
    // The shape is set before the renewal whose answer is examined. Each case seeds its own
    // refresh token, because a renewal spends it.
    fake.control("POST", "tokens", c.shape);
    std::string refresh = fake.seed_session({{"email", "dee@example.com"}})["refreshToken"];
    Answer got = send(fake, "POST", "v1/auth/refresh", Json{{"refreshToken", refresh}});
    EXPECT_NE(got.body.find(c.expect_in_body), std::string::npos) << dump_json(c.shape) << " " << got.body;
  }
  fake.control("POST", "tokens", {{"style", "duplicate"}});
  std::string refresh = fake.seed_session({{"email", "dee@example.com"}})["refreshToken"];
  std::string body = send(fake, "POST", "v1/auth/refresh", Json{{"refreshToken", refresh}}).body;
  // The first and last positions differ only if the key occurs at least twice; the search in the
  // loop would also pass with a single one.
  EXPECT_NE(body.find("\"accessToken\""), body.rfind("\"accessToken\""));
}

TEST(FakeHostedService, SignInPagesRecordTheChallengeAndHandBackASingleUseCode) {
  FakeHostedService fake;
  REQUIRE_FAKE(fake);
  // A verifier and its S256 challenge, as `openssl dgst -sha256 -binary` and
  // base64url make it.
  const std::string verifier = "dBjftJeZ4CVP-mJ92K27uhbUJU1p1r_wW1gFWFOEjXk";
  const std::string challenge = "ngF5GsXcbwljx6u133FFr3Xht9xooA_DuaX_3QwODtc";
  Answer page = send(fake, "GET",
                     "login?desktop=true&code_challenge=" + challenge +
                         "&code_challenge_method=S256&state=st-1&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Fcb");
  ASSERT_EQ(page.status, 302);
  ASSERT_TRUE(page.location);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(page.location->rfind("http://127.0.0.1:9/cb?code=", 0), 0u) << *page.location;
  EXPECT_NE(page.location->find("&state=st-1"), std::string::npos);
  Json recorded = fake.control("GET", "sign-ins")["signIns"];
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["query"]["code_challenge"], challenge);
  EXPECT_EQ(recorded[0]["query"]["state"], "st-1");

  // Skips the 5 characters of "code=" and cuts at the next '&': "cb?code=abc&state=st-1" gives
  // "abc".
  std::string code = page.location->substr(page.location->find("code=") + 5);
  code = code.substr(0, code.find('&'));
  // The order matters: a wrong verifier is refused without spending the code, the right one then
  // succeeds, and a second use of the same code is refused.
  EXPECT_EQ(send(fake, "POST", "v1/auth/token", Json{{"code", code}, {"codeVerifier", "wrong"}}).status, 400);
  EXPECT_EQ(send(fake, "POST", "v1/auth/token", Json{{"code", code}, {"codeVerifier", verifier}}).status, 200);
  EXPECT_EQ(send(fake, "POST", "v1/auth/token", Json{{"code", code}, {"codeVerifier", verifier}}).status, 400);

  Answer deep = send(fake, "GET", "signup?desktop=true&code_challenge=x&code_challenge_method=S256&state=st-2");
  EXPECT_NE(deep.body.find("tavorin://callback?code="), std::string::npos);
  EXPECT_EQ(send(fake, "GET", "forgot-password").status, 200);
}

}  // namespace
}  // namespace tavorin::testing::fakes
