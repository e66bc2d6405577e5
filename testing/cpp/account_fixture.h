// An account state over the fake hosted service and the real keyring, for the
// account tests: each fixture keeps its entries under a service name of its own
// (so tests running at once never share a refresh token), records the events
// the state sends, and runs on a clock the test can move.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "auth/account_state.h"
#include "auth/credential_store.h"
#include "auth/keyring.h"
#include "testing/cpp/fake_hosted_service.h"

namespace tavorin::testing {

// Only the private keyring of scripts/with-keyring.sh: these tests write and
// delete entries and must never reach a developer's own keyring.
inline bool private_keyring_available() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* home = std::getenv("TAVORIN_KEYRING_HOME");
  return bus && *bus && home && *home;
}

#define REQUIRE_ACCOUNT_PEERS(fixture)                                                      \
  if (!::tavorin::testing::private_keyring_available())                                     \
    GTEST_SKIP() << "no private Secret Service session; run under scripts/with-keyring.sh"; \
  if (!(fixture).fake.running()) GTEST_SKIP() << "node is not on PATH"

// A store that fails the n-th write (counting from 1) with a Keyring error and
// passes everything else to the real one.
class FailingStore : public auth::CredentialStore {
 public:
  FailingStore(std::shared_ptr<auth::CredentialStore> real, int failing_write)
      : real_(std::move(real)), failing_write_(failing_write) {}
  auth::AuthResult<std::optional<std::string>> get(const std::string& key) override { return real_->get(key); }
  auth::AuthStatusResult set(const std::string& key, const std::string& value) override {
    if (++writes_ == failing_write_) return auth::AuthError{auth::AuthErrorKind::kKeyring, "injected failure"};
    return real_->set(key, value);
  }
  auth::AuthStatusResult remove(const std::string& key) override { return real_->remove(key); }
  auth::AuthResult<auth::PeekedCredential> peek(const std::string& key) override { return real_->peek(key); }

 private:
  std::shared_ptr<auth::CredentialStore> real_;
  int failing_write_;
  int writes_ = 0;
};

struct AccountFixture {
  fakes::FakeHostedService fake;
  std::string service = "app.tavorin.desktop.auth.test-" + std::to_string(getpid()) + "-" + std::to_string(counter()++);
  std::shared_ptr<auth::CredentialStore> keyring = std::make_shared<auth::SystemCredentialStore>(service);
  std::atomic<int64_t> skew_seconds{0};
  std::mutex mutex;
  std::vector<std::string> events;

  ~AccountFixture() {
    for (const char* key : {auth::kRefreshTokenKey, auth::kUserEmailKey, auth::kUserNameKey, auth::kUserAvatarUrlKey,
                            auth::kSyncDeviceIdKey, auth::kDesktopSessionIdKey, auth::kDeviceFingerprintKey})
      (void)auth::keyring_delete(key, service);
  }

  // A new state, as after a start of the program; the store may be replaced.
  std::shared_ptr<auth::AccountState> make_state(std::shared_ptr<auth::CredentialStore> store = nullptr) {
    auto built = auth::build_auth_state(
        {fake.web_base(), fake.api_base(), fake.ca_bundle()}, store ? store : keyring,
        [this](const std::string& event, const Json&) {
          std::lock_guard lock(mutex);
          events.push_back(event);
        },
        [this] { return auth::WallClock::now() + std::chrono::seconds(skew_seconds.load()); });
    return std::move(built).value();
  }

  // Signs `profile` in at the fake and stores its refresh token, as a sign-in
  // would have left it. Answers the fake's seed ({refreshToken, accessToken, answer}).
  Json sign_in(const Json& profile) {
    Json seeded = fake.seed_session(profile);
    (void)keyring->set(auth::kRefreshTokenKey, seeded["refreshToken"].get<std::string>());
    if (profile.contains("email")) (void)keyring->set(auth::kUserEmailKey, profile["email"].get<std::string>());
    return seeded;
  }

  std::optional<std::string> stored(const char* key) {
    auto got = keyring->get(key);
    return got.ok() ? got.value() : std::nullopt;
  }

  int count_events(const std::string& name) {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(events.begin(), events.end(), name));
  }

  static std::atomic<int>& counter() {
    static std::atomic<int> next{0};
    return next;
  }
};

}  // namespace tavorin::testing
