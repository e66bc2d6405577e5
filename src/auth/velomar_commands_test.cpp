/*
 * Drives the request functions and the commands against a fake account server, checking both the
 * answers and the server's log of requests. The tests sign in or seed a session, script replies by
 * path where a failure is wanted, and clear the log just before the call under test. That order
 * matters: what was needed to set up the session would otherwise appear in the counts and
 * positions checked afterwards.
 */
#include "auth/velomar_commands.h"

#include <gtest/gtest.h>

#include <future>

#include "auth/keyring.h"
#include "auth/session_refresh.h"
#include "testing/cpp/account_fixture.h"
#include "testing/cpp/test_app.h"

namespace tavorin::auth {
namespace {

using testing::AccountFixture;
using testing::fakes::requests_to;

// Returns the whole header value, scheme included, and an empty string when the header is absent,
// so a missing token shows up as a failed comparison.
std::string bearer_of(const Json& entry) { return entry["headers"].value("authorization", ""); }

TEST(Velomar, ARefusedAccessTokenIsRenewedOnceAndTheSameRequestSentAgain) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  auto state = f.make_state();
  // Puts a session into the state, so its token can be remembered and the log below starts with
  // the refused request.
  ASSERT_TRUE(velomar_get(*state, "velomar/usage").ok());
  std::string before = state->session()->access_token;
  f.fake.clear_requests();
  // Covers a single reply: the first POST gets the 401, and the resend gets the fake's normal
  // answer.
  f.fake.next({{"path", "/v1/velomar/zevra/search"}, {"status", 401}, {"body", ""}});
  const Json body = {{"maxResults", 5}, {"query", "tavorin"}, {"requestId", "r-1"}};
  auto answer = velomar_post(*state, "velomar/zevra/search", body);
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_EQ((*answer)["results"][0]["title"], "Results for tavorin");

  auto log = f.fake.requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0]["target"], "/v1/velomar/zevra/search");
  EXPECT_EQ(log[1]["target"], "/v1/auth/refresh");
  EXPECT_EQ(log[2]["target"], "/v1/velomar/zevra/search");
  // Bodies are compared as serialized text, so the resend must repeat the first one exactly, with
  // `requestId` still "r-1".
  EXPECT_EQ(log[0]["body"], dump_json(body));
  EXPECT_EQ(log[2]["body"], log[0]["body"]);
  EXPECT_EQ(bearer_of(log[0]), "Bearer " + before);
  EXPECT_EQ(bearer_of(log[2]), "Bearer " + state->session()->access_token);
  // Without this check, a refresh that left the old token in place would pass the two comparisons
  // above.
  EXPECT_NE(bearer_of(log[2]), bearer_of(log[0]));
}

TEST(Velomar, FailuresTable) {
  struct Case {
    const char* name;
    std::vector<Json> scripts;
    std::string sentence;
    // Requests to the refresh path, whether or not they succeed: the refused refresh in the last
    // row counts as 1.
    size_t refreshes;
  };
  // `times` 2 in the first row makes the server refuse the resend too, so its 401 becomes the
  // final answer after one refresh. The 403 row carries an error code in its body that maps to the
  // sign-in sentence; being a different kind from an expired access token, it skips the retry.
  const std::vector<Case> cases = {
      {"a second 401 ends it",
       {{{"path", "/v1/velomar/usage"}, {"status", 401}, {"times", 2}}},
       "Access token expired.",
       1},
      {"a 500 is no reason to refresh",
       {{{"path", "/v1/velomar/usage"}, {"status", 500}, {"body", "oops"}}},
       "The auth server returned an invalid response: HTTP 500 from auth server. oops",
       0},
      {"a refresh-token code is not retried",
       {{{"path", "/v1/velomar/usage"}, {"status", 403}, {"body", R"({"code":"invalid_refresh_token_reuse"})"}}},
       "Please sign in again.",
       0},
      {"429",
       {{{"path", "/v1/velomar/usage"}, {"status", 429}}},
       "The auth server rate limited this request. Try again later.",
       0},
      {"an empty 2xx",
       {{{"path", "/v1/velomar/usage"}, {"status", 200}, {"body", ""}}},
       "The auth server returned an invalid response: error decoding response body",
       0},
      {"the refresh after a 401 is refused",
       {{{"path", "/v1/velomar/usage"}, {"status", 401}},
        {{"path", "/v1/auth/refresh"}, {"status", 401}, {"body", R"({"code":"invalid_refresh_token"})"}}},
       "Please sign in again.",
       1},
  };
  for (const auto& c : cases) {
    // A new fixture for each row keeps unused scripts and dropped sessions from reaching the next
    // one.
    AccountFixture f;
    REQUIRE_ACCOUNT_PEERS(f);
    f.sign_in({{"email", "ann@example.com"}});
    auto state = f.make_state();
    // The session has to be in place before the scripts are queued. A refresh made later to obtain
    // it would add to the count and could use up the reply scripted for the refresh path in the
    // last row.
    ASSERT_TRUE(valid_session(*state).ok());
    f.fake.clear_requests();
    for (const auto& script : c.scripts) f.fake.next(script);
    auto answer = velomar_get(*state, "velomar/usage");
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.error().message(), c.sentence) << c.name;
    EXPECT_EQ(requests_to(f.fake.requests(), "/v1/auth/refresh").size(), c.refreshes) << c.name;
  }
}

// Two calls refused at the same moment share one renewal: the second no longer
// empties the session the first has just renewed, which forced a second refresh.
TEST(Velomar, CallsRefusedTogetherShareOneRefresh) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  auto state = f.make_state();
  ASSERT_TRUE(valid_session(*state).ok());
  f.fake.clear_requests();
  // Holding both refusals back for 300 ms gives the two calls time to go out with the same old
  // token. If one finished its renewal before the other started, the second would send the new
  // token and the shared refresh would not be exercised.
  f.fake.next({{"path", "/v1/velomar/usage"}, {"status", 401}, {"delayMs", 300}, {"times", 2}});
  // std::launch::async gives each call its own thread; the default policy may defer a call until
  // get(), which would run them one after the other.
  auto first = std::async(std::launch::async, [&] { return velomar_get(*state, "velomar/usage"); });
  auto second = std::async(std::launch::async, [&] { return velomar_get(*state, "velomar/usage"); });
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a.ok()) << a.error().message();
  ASSERT_TRUE(b.ok()) << b.error().message();
  auto log = f.fake.requests();
  EXPECT_EQ(requests_to(log, "/v1/auth/refresh").size(), 1u);
  // Two refused requests and two resends; the single refresh is counted separately.
  EXPECT_EQ(requests_to(log, "/v1/velomar/usage").size(), 4u);
}

TEST(Velomar, SendsTheDeviceHeaderOnlyForAUsableSyncDeviceId) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  auto state = f.make_state();
  // An expiry one hour ahead of the state's own clock makes the session usable as it stands, so
  // entry 0 of the log is the status request and not a refresh.
  const auto later = state->now() + std::chrono::hours(1);
  std::string access = f.fake.seed_session({{"email", "ann@example.com"}})["accessToken"];
  // Absent, blank and usable, in that order: an id of spaces is treated like no id.
  for (std::optional<std::string> device :
       {std::optional<std::string>(), std::optional<std::string>("  "), std::optional<std::string>("sd-9")}) {
    state->set_session(AuthSession{access, {}, {}, {}, {}, device, later});
    f.fake.clear_requests();
    ASSERT_TRUE(velomar_get(*state, "velomar/marlux/status").ok());
    auto headers = f.fake.requests().at(0)["headers"];
    // An empty optional compares unequal to the text, so the absent case takes the else branch
    // without being dereferenced.
    if (device == "sd-9")
      EXPECT_EQ(headers["x-tavorin-device-id"], "sd-9");
    else
      EXPECT_FALSE(headers.contains("x-tavorin-device-id"));
  }
}

// The ten commands through the program's command table, on a registered state.
TEST(Velomar, CommandsAnswerTheServiceJsonForTheSignedInUser) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  testing::TestApp app;
  // manage() files the state under its type and shares ownership, so it lives on in the app after
  // this temporary pointer is gone.
  app.app.manage(f.make_state());
  struct Case {
    const char* command;
    Json args;
    std::string path;
  };
  const Json body = {{"messages", Json::array()}, {"model", "marlux-auto"}};
  // The last row passes null as its body, which counts as present and reaches the server as the
  // text "null".
  const std::vector<Case> cases = {
      {"velomar_usage_get", Json::object(), "/v1/velomar/usage"},
      {"velomar_tolvan_usage", Json::object(), "/v1/velomar/tolvan/usage"},
      {"velomar_tolvan_models", Json::object(), "/v1/velomar/tolvan/models"},
      {"velomar_marlux_status", Json::object(), "/v1/velomar/marlux/status"},
      {"velomar_marlux_usage", Json::object(), "/v1/velomar/marlux/usage"},
      {"velomar_marlux_models", Json::object(), "/v1/velomar/marlux/models"},
      {"velomar_marlux_route", {{"body", body}}, "/v1/velomar/marlux/route"},
      {"velomar_zevra_search", {{"body", body}}, "/v1/velomar/zevra/search"},
      {"velomar_zevra_email_send", {{"body", body}}, "/v1/velomar/zevra/emails/send"},
      {"velomar_zevra_email_schedule", {{"body", nullptr}}, "/v1/velomar/zevra/emails/schedule"},
  };
  for (const auto& c : cases) {
    f.fake.clear_requests();
    auto reply = testing::invoke(app.app, c.command, c.args);
    ASSERT_TRUE(reply) << c.command;
    ASSERT_TRUE(reply->ok) << c.command << ": " << reply->body;
    auto log = f.fake.requests();
    ASSERT_FALSE(log.empty()) << c.command;
    // The last entry is checked because a command may have to refresh the session before its own
    // request, as the first one can on a new state.
    EXPECT_EQ(log.back()["target"], c.path);
    if (c.args.contains("body")) {
      EXPECT_EQ(log.back()["body"], dump_json(c.args["body"])) << c.command;
    }
  }
  auto route = testing::invoke(app.app, "velomar_marlux_route", {{"body", body}});
  EXPECT_EQ(
      route->body,
      R"({"content":"Routed for ann@example.com.","model":"marlux-auto","usage":{"inputTokens":12,"outputTokens":4}})");
  // A missing key is an error, unlike the null above, and the message names both the argument and
  // the command.
  auto missing = testing::invoke(app.app, "velomar_zevra_search", Json::object());
  EXPECT_FALSE(missing->ok);
  EXPECT_EQ(
      missing->body,
      "invalid args `body` for command `velomar_zevra_search`: command velomar_zevra_search missing required key body");

  auto status = testing::invoke(app.app, "auth_status");
  EXPECT_EQ(
      status->body,
      R"({"signedIn":true,"email":"ann@example.com","userName":null,"avatarUrl":null,"offline":false,"sessionExpired":false})");
  auto out = testing::invoke(app.app, "auth_logout");
  EXPECT_TRUE(out->ok);
  EXPECT_EQ(out->body, "null");
  // Repeats the command that succeeded earlier, so the failure comes from the logout. It has to
  // stay last, as the calls above need the session.
  auto after = testing::invoke(app.app, "velomar_marlux_route", {{"body", body}});
  EXPECT_FALSE(after->ok);
  EXPECT_EQ(after->body, "Please sign in again.");
}

}  // namespace
}  // namespace tavorin::auth
