/*
 * Exercises the background refresh against a fake account service, from the delay calculation up
 * to the real loop on its thread. Most checks count the requests the service received and the
 * events the state sent, because a pass that does nothing should show up in neither. Single passes
 * are called directly to keep the tests quick; only the last test runs the timed loop.
 */
#include "auth/background_refresh.h"

#include <gtest/gtest.h>

#include <thread>

#include "auth/keyring.h"
#include "auth/session_refresh.h"
#include "testing/cpp/account_fixture.h"

namespace tavorin::auth {
namespace {

using std::chrono::seconds;
using testing::AccountFixture;
using testing::fakes::requests_to;

TEST(BackgroundRefresh, WaitAimsSixtySecondsBeforeTheExpiryAtMostFiveMinutes) {
  AccountFixture f;
  if (!f.fake.running()) GTEST_SKIP() << "node is not on PATH";
  auto state = f.make_state();
  EXPECT_EQ(next_refresh_delay(*state), seconds(300)) << "no session";
  struct Case {
    std::optional<int> expires_in;
    std::string token;
    std::chrono::nanoseconds wait;
  };
  // The rows surround both limits: 360 s less the 60 s margin is exactly the 300 s cap, and 1000 s
  // would give 940 s but is capped. 61 s leaves a wait of 1 s, while 50 s is already inside the
  // margin and falls back to 300 s. The last row has neither an expiry nor a token that reveals
  // one.
  const std::vector<Case> cases = {
      {200, "t", seconds(140)},
      {1000, "t", seconds(300)},
      {360, "t", seconds(300)},
      {61, "t", seconds(1)},
      {50, "t", seconds(300)},
      {-10, "t", seconds(300)},
      {std::nullopt, "opaque", seconds(300)},
  };
  for (const auto& c : cases) {
    AuthSession session{c.token, {}, {}, {}, {}, {}, std::nullopt};
    // Read once, so that the expiry is built from a single reading of the clock.
    auto frozen = state->now();
    if (c.expires_in) session.expires_at = frozen + seconds(*c.expires_in);
    state->set_session(session);
    auto wait = next_refresh_delay(*state);
    // The fixture's clock moves on between the two readings; allow for that.
    EXPECT_LE(wait, c.wait) << (c.expires_in ? *c.expires_in : -1);
    EXPECT_GE(wait, c.wait - std::chrono::milliseconds(500)) << (c.expires_in ? *c.expires_in : -1);
  }
}

TEST(BackgroundRefresh, APassRenewsAMissingOrExpiredSessionAndAnnouncesIt) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  auto state = f.make_state();
  f.fake.clear_requests();
  // Without a stored refresh token the pass returns before it looks at the session.
  EXPECT_EQ(background_refresh_pass(*state), seconds(300)) << "signed out: nothing to do";
  EXPECT_TRUE(f.fake.requests().empty());

  // This stores a refresh token while the state's session is still empty, which is the situation
  // after a restart.
  f.sign_in({{"email", "ann@example.com"}});
  auto wait = background_refresh_pass(*state);
  // More than 200 s of waiting means the new token had over 260 s left.
  EXPECT_GT(wait, seconds(200));
  EXPECT_EQ(f.count_events(kSessionRefreshedEvent), 1);
  EXPECT_EQ(state->session()->email, "ann@example.com");

  f.fake.clear_requests();
  (void)background_refresh_pass(*state);
  EXPECT_TRUE(f.fake.requests().empty()) << "a fresh session is left alone";

  // A refusal signs out once; later passes find no token and stay quiet.
  state->set_session(AuthSession{"t", {}, {}, {}, {}, {}, state->now()});
  // The session set above expires at the current moment, so the next pass has to ask for a renewal
  // and meets this refusal.
  f.fake.next({{"path", "/v1/auth/refresh"}, {"status", 401}, {"body", R"({"code":"invalid_refresh_token"})"}});
  (void)background_refresh_pass(*state);
  (void)background_refresh_pass(*state);
  EXPECT_EQ(f.count_events(kReLoginRequiredEvent), 1);
  // Two passes ran but one request was made: the second ended at the missing token.
  EXPECT_EQ(requests_to(f.fake.requests(), "/v1/auth/refresh").size(), 1u);
  EXPECT_EQ(f.count_events(kSessionRefreshedEvent), 1);
}

// The keyring as it looks while its collection is locked: entries are there,
// their secrets are not handed out without an unlock.
class LockedStore : public CredentialStore {
 public:
  explicit LockedStore(std::shared_ptr<CredentialStore> real) : real_(std::move(real)) {}
  AuthResult<std::optional<std::string>> get(const std::string& key) override { return real_->get(key); }
  AuthStatusResult set(const std::string& key, const std::string& value) override { return real_->set(key, value); }
  AuthStatusResult remove(const std::string& key) override { return real_->remove(key); }
  // Only peek reports the lock; get still reaches the real store. A pass that read the token
  // through get would therefore send a request and fail the test below.
  AuthResult<PeekedCredential> peek(const std::string&) override { return PeekedCredential{true, std::nullopt}; }

 private:
  std::shared_ptr<CredentialStore> real_;
};

TEST(BackgroundRefresh, ALockedKeyringSkipsThePassInsteadOfAskingToUnlock) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  // The new state shares the keyring that holds the token, so the lock is the sole reason for
  // skipping.
  auto state = f.make_state(std::make_shared<LockedStore>(f.keyring));
  f.fake.clear_requests();
  EXPECT_EQ(background_refresh_pass(*state), seconds(300));
  EXPECT_TRUE(f.fake.requests().empty());
  EXPECT_EQ(state->session(), std::nullopt);
}

TEST(BackgroundRefresh, ShortLivedTokensAreRenewedAMinuteBeforeTheyExpire) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  // A lifetime of 70 s leaves just 10 s before the margin begins, which keeps the test short.
  f.fake.control("POST", "tokens", {{"expiresIn", 70}});
  f.sign_in({{"email", "ann@example.com"}});
  f.fake.clear_requests();
  auto state = f.make_state();
  state->start_background([](AccountState& account) { background_session_refresh(account); });
  // The first renewal comes about 2 s after the start, because the session is empty, and the
  // second about 10 s later, well inside this limit.
  auto log = f.fake.wait_for_requests(
      [](const std::vector<Json>& got) { return requests_to(got, "/v1/auth/refresh").size() >= 2; },
      std::chrono::seconds(60));
  auto refreshes = requests_to(log, "/v1/auth/refresh");
  ASSERT_GE(refreshes.size(), 2u);
  // The service's own timestamps are compared, so delays in this test's polling do not distort the
  // gap.
  auto gap = refreshes[1]["at"].get<int64_t>() - refreshes[0]["at"].get<int64_t>();
  // A 70 s token is due for renewal 10 s after it was issued.
  EXPECT_GE(gap, 9000);
  EXPECT_LE(gap, 20000);
  // The event follows the answer, which may still be on its way.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls with a deadline, since the thread sends the event only after it has handled the answer.
  while (f.count_events(kSessionRefreshedEvent) < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(f.count_events(kSessionRefreshedEvent), 2);
}

}  // namespace
}  // namespace tavorin::auth
