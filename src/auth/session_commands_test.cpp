/*
 * Restoring a session, signing out and persisting a token answer are tested here against a fake
 * service and a keyring the tests can read. Each case first arranges the stored entries, the
 * session in memory or a scripted answer, then clears the request log, so that the counts cover
 * only the call under test. The persistence tests need no scripted answers for their writes: they
 * parse token answers from text and look at what reached the store and the session.
 */
#include "auth/session_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "auth/session_persistence.h"
#include "auth/session_refresh.h"
#include "testing/cpp/account_fixture.h"

namespace tavorin::auth {
namespace {

using testing::AccountFixture;
using testing::FailingStore;
using testing::fakes::requests_to;

// Gives the whole status as JSON text, or the error's sentence, so one column of the table can
// expect either.
std::string status_of(AccountState& state) {
  auto status = restore_session(state);
  return status.ok() ? dump_json(auth_status_json(*status)) : status.error().message();
}

TEST(SessionRestore, StatusTable) {
  struct Case {
    const char* name;
    std::function<void(AccountFixture&, AccountState&)> arrange;
    std::string status;
    size_t requests;
  };
  // The request count matters as much as the status: 0 shows that the answer came from local state
  // alone, 1 that a single refresh was tried and not repeated.
  const std::vector<Case> cases = {
      {"never signed in", [](AccountFixture&, AccountState&) {},
       R"({"signedIn":false,"email":null,"userName":null,"avatarUrl":null,"offline":false,"sessionExpired":true})", 0},
      {"a stored refresh token the service accepts",
       [](AccountFixture& f, AccountState&) {
         // No session is set on the state, so the stored token has to be exchanged, which is the
         // one request expected.
         f.sign_in({{"email", "ann@example.com"}, {"name", "Ann"}, {"picture", "https://p/ann.png"}});
       },
       R"({"signedIn":true,"email":"ann@example.com","userName":"Ann","avatarUrl":"https://p/ann.png","offline":false,"sessionExpired":false})",
       1},
      {"the session's own e-mail over the cached one",
       [](AccountFixture& f, AccountState& s) {
         (void)f.keyring->set(kUserEmailKey, "old@example.com");
         // With an expiry an hour ahead the session is usable as it stands, so no request is made.
         // The keyring holds a different address to show which of the two wins.
         s.set_session(AuthSession{"t", "new@example.com", {}, {}, {}, {}, s.now() + std::chrono::hours(1)});
       },
       R"({"signedIn":true,"email":"new@example.com","userName":null,"avatarUrl":null,"offline":false,"sessionExpired":false})",
       0},
      {"unreachable with a cached profile",
       [](AccountFixture& f, AccountState&) {
         f.sign_in({{"email", "ann@example.com"}});
         (void)f.keyring->set(kUserNameKey, "Ann");
         (void)f.keyring->set(kUserAvatarUrlKey, "https://p/ann.png");
         // The dropped connection counts as a network failure, so the cached profile is shown. The
         // cached e-mail is what makes `signedIn` true here.
         f.fake.next({{"path", "/v1/auth/refresh"}, {"drop", true}});
       },
       R"({"signedIn":true,"email":"ann@example.com","userName":"Ann","avatarUrl":"https://p/ann.png","offline":true,"sessionExpired":false})",
       1},
      {"unreachable without a cached e-mail",
       [](AccountFixture& f, AccountState&) {
         // The refresh token stays while the e-mail goes. Being offline then no longer counts as
         // signed in, which shows that the token alone is not enough.
         f.sign_in({});
         (void)f.keyring->remove(kUserEmailKey);
         f.fake.next({{"path", "/v1/auth/refresh"}, {"drop", true}});
       },
       R"({"signedIn":false,"email":null,"userName":null,"avatarUrl":null,"offline":true,"sessionExpired":false})", 1},
      {"the service refuses the refresh token",
       [](AccountFixture& f, AccountState&) {
         Json seeded = f.sign_in({{"email", "ann@example.com"}});
         (void)f.keyring->set(kUserNameKey, "Ann");
         // The service now refuses the token, so the user is signed out, but the cached name and
         // address are still returned for display.
         f.fake.control("POST", "refresh-tokens", {{"refreshToken", seeded["refreshToken"]}, {"state", "expired"}});
       },
       R"({"signedIn":false,"email":"ann@example.com","userName":"Ann","avatarUrl":null,"offline":false,"sessionExpired":true})",
       1},
      {"a refresh answered 500 is the error",
       [](AccountFixture& f, AccountState&) {
         f.sign_in({{"email", "ann@example.com"}});
         // A server error is neither a refusal nor a lost connection, so the call fails and gives
         // no status, even though a profile is cached.
         f.fake.next({{"path", "/v1/auth/refresh"}, {"status", 500}, {"body", "{}"}});
       },
       "The auth server returned an invalid response: HTTP 500 from auth server. {}", 1},
  };
  for (const auto& c : cases) {
    AccountFixture f;
    REQUIRE_ACCOUNT_PEERS(f);
    auto state = f.make_state();
    c.arrange(f, *state);
    // Drops anything logged while arranging, so that only the status call is counted.
    f.fake.clear_requests();
    EXPECT_EQ(status_of(*state), c.status) << c.name;
    EXPECT_EQ(f.fake.requests().size(), c.requests) << c.name;
    // After a refusal, asking again must give the same status without sending the refused token a
    // second time.
    if (std::string(c.name) == "the service refuses the refresh token") {
      f.fake.clear_requests();
      EXPECT_EQ(status_of(*state), c.status) << "asked again";
      EXPECT_TRUE(f.fake.requests().empty());
    }
  }
}

TEST(SignOut, RevokesTheTokenThatIsLiveAfterTheRefresh) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  Json seeded = f.sign_in({{"email", "ann@example.com"}, {"name", "Ann"}});
  (void)f.keyring->set(kSyncDeviceIdKey, "sd-1");
  (void)f.keyring->set(kDesktopSessionIdKey, "ds-1");
  auto state = f.make_state();
  // The expiry is the current moment, which already counts as expired. That forces the refresh,
  // and with it the token rotation, before the revocation.
  state->set_session(AuthSession{"expired-token", "ann@example.com", {}, {}, {}, {}, state->now()});
  f.fake.clear_requests();
  ASSERT_TRUE(sign_out(*state).ok());

  auto log = f.fake.requests();
  // Exactly two requests, in this order: the revocation needs the access token that the refresh
  // returns.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["target"], "/v1/auth/refresh");
  EXPECT_EQ(log[1]["target"], "/v1/auth/revoke");
  // Despite its name, this is the old token, the one handed in for exchange; the new one appears
  // in the revocation below.
  std::string rotated = (*parse_json(log[0]["body"].get<std::string>()))["refreshToken"];
  EXPECT_EQ(rotated, seeded["refreshToken"].get<std::string>());
  std::string revoked = (*parse_json(log[1]["body"].get<std::string>()))["refreshToken"];
  EXPECT_NE(revoked, rotated) << "the rotated-out token was revoked instead of the live one";
  // Asks the service itself, since a request in the log does not prove that the token was retired.
  Json tokens = f.fake.control("GET", "refresh-tokens")["tokens"];
  for (const auto& t : tokens) EXPECT_NE(t["state"], "live") << t;

  EXPECT_EQ(state->session(), std::nullopt);
  for (const char* gone : {kRefreshTokenKey, kUserEmailKey, kUserNameKey, kUserAvatarUrlKey})
    EXPECT_EQ(f.stored(gone), std::nullopt) << gone;
  // Clearing is selective: these three entries outlive the sign-out. The last two are checked for
  // presence only.
  EXPECT_EQ(f.stored(kSyncDeviceIdKey), "sd-1");
  EXPECT_NE(f.stored(kDesktopSessionIdKey), std::nullopt);
  EXPECT_NE(f.stored(kDeviceFingerprintKey), std::nullopt);
  EXPECT_EQ(f.count_events(kSignedOutEvent), 1);
}

// Neither round obtains a session, so no revocation is sent. With nothing stored there is no
// request at all; with the service unreachable there is only the dropped refresh. Both must still
// clear the entries and send one event.
TEST(SignOut, WithNothingStoredOrNoServiceStillSignsOut) {
  for (bool unreachable : {false, true}) {
    AccountFixture f;
    REQUIRE_ACCOUNT_PEERS(f);
    if (unreachable) {
      f.sign_in({{"email", "ann@example.com"}});
      f.fake.next({{"path", "/v1/auth/refresh"}, {"drop", true}});
    }
    auto state = f.make_state();
    f.fake.clear_requests();
    ASSERT_TRUE(sign_out(*state).ok());
    EXPECT_EQ(f.fake.requests().size(), unreachable ? 1u : 0u);
    EXPECT_EQ(f.stored(kRefreshTokenKey), std::nullopt);
    EXPECT_EQ(f.stored(kUserEmailKey), std::nullopt);
    EXPECT_EQ(f.count_events(kSignedOutEvent), 1);
  }
}

TEST(SessionPersistence, StoresWhatTheAnswerCarries) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  auto state = f.make_state();
  auto first = parse_token_response(
      R"({"accessToken":"a1","refreshToken":"r1","expiresIn":600,"userEmail":"  Ann@Example.com ","userName":"Ann","avatarUrl":"https://p/a.png","syncDeviceId":"sd","desktopSessionId":"ds"})");
  ASSERT_TRUE(persist_session(*state, *first, PersistReason::kSignIn).ok());
  // The store keeps the address as received, spaces included, while the session holds it trimmed.
  // Neither changes its case.
  EXPECT_EQ(f.stored(kUserEmailKey), "  Ann@Example.com ");
  EXPECT_EQ(state->session()->email, "Ann@Example.com");
  EXPECT_EQ(f.stored(kUserNameKey), "Ann");

  // A refresh without a name keeps the cached one ...
  auto refreshed = parse_token_response(R"({"accessToken":"a2","userEmail":"ann@example.com"})");
  // This answer carries no refresh token either, so "r1" must survive; overwriting it with nothing
  // would end the sign-in at the next refresh.
  ASSERT_TRUE(persist_session(*state, *refreshed, PersistReason::kRefresh).ok());
  EXPECT_EQ(f.stored(kRefreshTokenKey), "r1");
  EXPECT_EQ(f.stored(kUserNameKey), "Ann");
  EXPECT_EQ(f.stored(kSyncDeviceIdKey), "sd");
  // ... while a sign-in of another account drops the first one's name and picture.
  auto other = parse_token_response(R"({"accessToken":"b1","refreshToken":"r2","userEmail":"ben@example.com"})");
  // The same lack of a name now has the opposite effect, because the reason given is a sign-in and
  // not a refresh.
  ASSERT_TRUE(persist_session(*state, *other, PersistReason::kSignIn).ok());
  EXPECT_EQ(f.stored(kUserNameKey), std::nullopt);
  EXPECT_EQ(f.stored(kUserAvatarUrlKey), std::nullopt);
  EXPECT_EQ(
      status_of(*state),
      R"({"signedIn":false,"email":"ben@example.com","userName":null,"avatarUrl":null,"offline":false,"sessionExpired":true})")
      << "b1 has no expiry, so the status refreshes with r2, which the fake does not know";
}

TEST(SessionPersistence, AFailedWriteStopsAndLeavesTheSessionAsItWas) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  // The third write fails. The refresh token and the e-mail are stored by then, the name is the
  // one refused, and the desktop session id after it is not reached.
  auto failing = std::make_shared<FailingStore>(f.keyring, 3);
  auto state = f.make_state(failing);
  AuthSession before{"before", "x@example.com", {}, {}, {}, {}, std::nullopt};
  state->set_session(before);
  auto answer = parse_token_response(
      R"({"accessToken":"a","refreshToken":"r","userEmail":"e@example.com","userName":"N","avatarUrl":"u","desktopSessionId":"d"})");
  auto stored = persist_session(*state, *answer, PersistReason::kRefresh);
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error().message(), "Could not store credentials securely: injected failure");
  // The session in memory stays the earlier one, so a half-stored answer is not taken into use.
  EXPECT_EQ(state->session(), before);
  // Nothing is rolled back: the two entries written before the failure keep their new values.
  EXPECT_EQ(f.stored(kRefreshTokenKey), "r");
  EXPECT_EQ(f.stored(kUserEmailKey), "e@example.com");
  EXPECT_EQ(f.stored(kUserNameKey), std::nullopt);
  EXPECT_EQ(f.stored(kDesktopSessionIdKey), std::nullopt);
}

}  // namespace
}  // namespace tavorin::auth
