/*
 * Exercises token expiry and session refresh, first as a plain function with a fixed time, then
 * against a scripted fake service and a keyring. The refresh tests share a pattern: the fixture
 * signs in, make_state builds the state under test, the fake is told how to answer next, and
 * valid_session starts the work. They then check the recorded requests, the stored entries and the
 * emitted events, so a refresh is judged by its side effects as well as by its result.
 */
#include "auth/session_refresh.h"

#include <gtest/gtest.h>

#include <future>
#include <set>

#include "auth/device_identity.h"
#include "auth/session_persistence.h"
#include "testing/cpp/account_fixture.h"

namespace tavorin::auth {
namespace {

using testing::AccountFixture;
using testing::fakes::requests_to;

// The time is taken once and passed in, so the 60 and 61 second cases are exact however slowly the
// test runs. The rows without an expiry reach the token's own claims: a token with no dot has
// none, and a negative exp is not an unsigned number, so both count as expired. The latest
// representable time checks that a clamped expiry stays fresh.
TEST(AccessTokenExpiry, SixtySecondsOrLessLeftCountsAsExpired) {
  const WallTime now = WallClock::now();
  struct Case {
    const char* name;
    AuthSession session;
    bool expired;
  };
  // The expiry is the last of the seven positional members in the rows below, so a change to the
  // member order of AuthSession affects them all.
  auto at = [&](int seconds) { return std::optional<WallTime>(now + std::chrono::seconds(seconds)); };
  const std::vector<Case> cases = {
      {"61 s left", {"t", {}, {}, {}, {}, {}, at(61)}, false},
      {"exactly 60 s left", {"t", {}, {}, {}, {}, {}, at(60)}, true},
      {"past", {"t", {}, {}, {}, {}, {}, at(-5)}, true},
      {"no expiry and no claims", {"opaque", {}, {}, {}, {}, {}, std::nullopt}, true},
      {"no expiry, a negative exp claim", {"a.eyJleHAiOi01fQ.s", {}, {}, {}, {}, {}, std::nullopt}, true},
      {"no expiry, a far exp claim", {"a.eyJleHAiOjQxMDI0NDQ4MDB9.s", {}, {}, {}, {}, {}, std::nullopt}, false},
      {"a mock-looking token has no special standing",
       {"tavorin_mock_access:a@b.co", {}, {}, {}, {}, {}, std::nullopt},
       true},
      {"the latest representable expiry", {"t", {}, {}, {}, {}, {}, WallTime::max()}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(access_token_expired(c.session, now), c.expired) << c.name;
}

// Both threads find no fresh session and go for the refresh lock. The loser must come back with
// the winner's session and not with one of its own.
TEST(SessionRefresh, TwoCallersOfAnExpiredSessionShareOneRefresh) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}, {"name", "Ann"}});
  auto state = f.make_state();
  // The 300 ms delay holds the first refresh open long enough for the second caller to arrive
  // while the lock is taken; passThrough lets the fake answer normally afterwards.
  f.fake.next({{"path", "/v1/auth/refresh"}, {"delayMs", 300}, {"passThrough", true}});
  f.fake.clear_requests();
  auto first = std::async(std::launch::async, [&] { return valid_session(*state); });
  auto second = std::async(std::launch::async, [&] { return valid_session(*state); });
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a.ok()) << a.error().message();
  ASSERT_TRUE(b.ok()) << b.error().message();
  // Equal tokens show that the second caller was given the session the first one stored.
  EXPECT_EQ(a->access_token, b->access_token);
  EXPECT_EQ(a->email, "ann@example.com");
  EXPECT_EQ(requests_to(f.fake.requests(), "/v1/auth/refresh").size(), 1u);
  // The rotated refresh token replaced the stored one.
  auto tokens = f.fake.control("GET", "refresh-tokens")["tokens"];
  std::string live;
  for (const auto& t : tokens)
    if (t["state"] == "live") live = t["token"];
  EXPECT_EQ(f.stored(kRefreshTokenKey), live);
}

TEST(SessionRefresh, ExpiryDecidesWhetherTheServiceIsAsked) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  auto state = f.make_state();
  // This first call puts a session in memory, which the copy below relies on when it dereferences
  // the optional.
  ASSERT_TRUE(valid_session(*state).ok());
  f.fake.clear_requests();
  auto session = *state->session();
  // The request log is not cleared between the passes, so the order matters: 61 runs first and
  // leaves the count at 0, then 60 brings it to 1. Time goes on between setting the expiry and
  // checking it, which leaves the 61 case just under a second of slack, while the 60 case can only
  // get closer to expiry.
  for (int left : {61, 60}) {
    session.expires_at = state->now() + std::chrono::seconds(left);
    state->set_session(session);
    ASSERT_TRUE(valid_session(*state).ok());
    EXPECT_EQ(requests_to(f.fake.requests(), "/v1/auth/refresh").size(), left == 61 ? 0u : 1u) << left;
  }
  // The fake's tokens last an hour: moving the clock past that expires them.
  f.fake.clear_requests();
  f.skew_seconds = 3600;
  ASSERT_TRUE(valid_session(*state).ok());
  EXPECT_EQ(requests_to(f.fake.requests(), "/v1/auth/refresh").size(), 1u);
}

// A refusal removes only the refresh token and the session in memory. The e-mail, the sync device
// id and the fingerprint stay, which sets it apart from clear_session, where the e-mail goes too.
TEST(SessionRefresh, ARefusedRefreshTokenSignsTheSessionOutOnce) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}, {"name", "Ann"}});
  (void)f.keyring->set(kSyncDeviceIdKey, "sd-1");
  auto state = f.make_state();
  f.fake.next({{"path", "/v1/auth/refresh"}, {"status", 401}, {"body", ""}});
  auto refused = valid_session(*state);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "Please sign in again.");
  EXPECT_EQ(f.stored(kRefreshTokenKey), std::nullopt);
  EXPECT_EQ(f.stored(kUserEmailKey), "ann@example.com");
  EXPECT_EQ(f.stored(kSyncDeviceIdKey), "sd-1");
  EXPECT_NE(f.stored(kDeviceFingerprintKey), std::nullopt);
  EXPECT_EQ(f.count_events(kReLoginRequiredEvent), 1);
  // With nothing stored the next call asks nobody and sends no second event.
  f.fake.clear_requests();
  // With the refresh token gone, refresh_session returns before it builds a device identity or a
  // request, and so before the place where the event is sent.
  EXPECT_EQ(valid_session(*state).error().message(), "Please sign in again.");
  EXPECT_TRUE(f.fake.requests().empty());
  EXPECT_EQ(f.count_events(kReLoginRequiredEvent), 1);
}

// Server errors, rate limiting and a dropped connection must not sign anybody out: the stale
// session, the stored token and the event count are compared after the failures, and the last call
// shows that the kept token still works.
TEST(SessionRefresh, OtherFailuresChangeNothing) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  Json seeded = f.sign_in({{"email", "ann@example.com"}});
  auto state = f.make_state();
  // An expiry equal to the current time leaves 0 s, within the margin, so each valid_session call
  // below has to attempt a refresh.
  AuthSession stale{"stale-token", "ann@example.com", {}, {}, {}, {}, state->now()};
  state->set_session(stale);
  struct Case {
    Json script;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {{{"path", "/v1/auth/refresh"}, {"status", 500}, {"body", "down"}},
       "The auth server returned an invalid response: HTTP 500 from auth server. down"},
      {{{"path", "/v1/auth/refresh"}, {"status", 429}}, "The auth server rate limited this request. Try again later."},
  };
  for (const auto& c : cases) {
    f.fake.next(c.script);
    auto failed = valid_session(*state);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), c.sentence);
    EXPECT_EQ(state->session(), stale);
    EXPECT_EQ(f.stored(kRefreshTokenKey), seeded["refreshToken"].get<std::string>());
  }
  f.fake.next({{"path", "/v1/auth/refresh"}, {"drop", true}});
  EXPECT_EQ(valid_session(*state).error().kind, AuthErrorKind::kNetwork);
  EXPECT_EQ(f.count_events(kReLoginRequiredEvent), 0);
  // A later call tries again and succeeds.
  EXPECT_TRUE(valid_session(*state).ok());
}

// persist_session skips an absent refresh token instead of deleting the entry, so an answer that
// does not rotate the token leaves the old one usable.
TEST(SessionRefresh, AnAnswerWithoutARefreshTokenKeepsTheStoredOne) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  Json seeded = f.sign_in({{"email", "ann@example.com"}});
  auto state = f.make_state();
  f.fake.control("POST", "tokens", {{"omit", {"refreshToken"}}});
  ASSERT_TRUE(valid_session(*state).ok());
  EXPECT_EQ(f.stored(kRefreshTokenKey), seeded["refreshToken"].get<std::string>());
}

TEST(SessionRefresh, SendsTheDeviceIdentityAndKeepsOneFingerprintAcrossStarts) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}, {"syncDeviceId", "sd-7"}});
  (void)f.keyring->set(kDesktopSessionIdKey, "ds-1");
  auto state = f.make_state();
  f.fake.clear_requests();
  auto session = valid_session(*state);
  ASSERT_TRUE(session.ok());
  EXPECT_EQ(session->sync_device_id, "sd-7");
  auto fingerprint = f.stored(kDeviceFingerprintKey);
  ASSERT_TRUE(fingerprint);
  // The 15 characters of the prefix checked below plus 36 more make 51.
  EXPECT_EQ(fingerprint->size(), 51u);
  EXPECT_EQ(fingerprint->rfind("tavorin-device-", 0), 0u);
  auto refresh = requests_to(f.fake.requests(), "/v1/auth/refresh");
  ASSERT_EQ(refresh.size(), 1u);
  Json body = *parse_json(refresh[0]["body"].get<std::string>());
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  // The comparison includes the order, which follows the insertions in refresh_request and
  // put_device. There is no syncDeviceId because the store held none when the request was built;
  // the id arrives with this answer and is stored afterwards.
  EXPECT_EQ(keys, (std::vector<std::string>{"refreshToken", "deviceName", "deviceOs", "deviceFingerprint",
                                            "desktopSessionId"}));
  EXPECT_EQ(body["deviceOs"], "linux");
  EXPECT_EQ(body["deviceFingerprint"], *fingerprint);
  // The refresh token travels in the body, and the expired access token is not sent along.
  EXPECT_FALSE(refresh[0]["headers"].contains("authorization"));
  // The answer's sync device id and session id are stored for the next refresh.
  EXPECT_EQ(f.stored(kSyncDeviceIdKey), "sd-7");

  // A second state over the same store stands for a restart and must read the stored fingerprint,
  // not make a new one.
  auto restarted = f.make_state();
  EXPECT_EQ(*device_fingerprint(restarted->store()), *fingerprint);
}

// Four threads ask an initially unset keyring entry for a fingerprint at once. Equal strings
// collapse in the set, so a size of 1 means that every caller got the same value.
TEST(SessionRefresh, FirstFingerprintsMadeAtOnceAreOne) {
  AccountFixture f;
  if (!testing::private_keyring_available()) GTEST_SKIP() << "no private Secret Service session";
  std::vector<std::future<AuthResult<std::string>>> calls;
  for (int i = 0; i < 4; ++i)
    calls.push_back(std::async(std::launch::async, [&] { return device_fingerprint(*f.keyring); }));
  std::set<std::string> made;
  for (auto& call : calls) made.insert(call.get().value());
  EXPECT_EQ(made.size(), 1u);
}

}  // namespace
}  // namespace tavorin::auth
