// The account state registered with the application at start-up: the account
// API client, the credential store, the in-memory session behind its lock, the
// lock that keeps token refreshes one at a time, the gate that lets one browser
// sign-in run at a time, the slot through which a callback, a cancel or a newer
// sign-in reaches the waiting one, and the background refresh.
//
// Lock order: the refresh lock before the session lock. The session lock is held
// only to copy, replace or empty the session, never across a request or a
// credential-store call.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "auth/account_client.h"
#include "auth/auth_error.h"
#include "auth/auth_session.h"
#include "auth/credential_store.h"
#include "auth/sign_in_wait.h"
#include "common/app.h"
#include "common/result.h"

namespace tavorin::auth {

inline constexpr const char* kSignedInEvent = "auth://signed-in";
inline constexpr const char* kSignedOutEvent = "auth://signed-out";
inline constexpr const char* kReLoginRequiredEvent = "auth://re-login-required";
inline constexpr const char* kSessionRefreshedEvent = "auth://session-refreshed";

using EventSink = std::function<void(const std::string& event, const Json& payload)>;
using Clock = std::function<WallTime()>;

class AccountState {
 public:
  AccountState(AccountClient client, std::shared_ptr<CredentialStore> store, EventSink emit, Clock clock);
  ~AccountState();
  AccountState(const AccountState&) = delete;
  AccountState& operator=(const AccountState&) = delete;

  const AccountClient& client() const { return client_; }
  CredentialStore& store() { return *store_; }
  WallTime now() const { return clock_(); }
  void emit(const std::string& event, const Json& payload) const { emit_(event, payload); }

  std::optional<AuthSession> session();
  void set_session(std::optional<AuthSession> session);
  // Empties the session only while it still holds `access_token`, so a call
  // that met a 401 does not throw away a session another call just renewed.
  void drop_session_if(const std::string& access_token);
  // The session without waiting: nullopt when someone else holds the lock.
  std::optional<std::optional<AuthSession>> try_session();
  std::mutex& refresh_lock() { return refresh_mutex_; }

  // The one browser sign-in at a time, taken without waiting.
  bool try_take_login_gate();
  void return_login_gate();

  // The pending-callback slot. Registering drops an older wait still there; a
  // delivery takes the wait out and hands it the outcome, so only the first
  // delivery after a registration counts, and one into an empty slot is dropped.
  void register_pending_callback(std::shared_ptr<SignInWait> wait);
  void deliver_pending_callback(CallbackOutcome outcome);
  void clear_pending_callback();

  // How long a browser sign-in waits for its callback (shorter in tests).
  std::chrono::steady_clock::duration sign_in_time_limit() const { return sign_in_time_limit_; }
  void set_sign_in_time_limit(std::chrono::steady_clock::duration limit) { sign_in_time_limit_ = limit; }

  // Runs `loop` on a thread of its own until the state is destroyed; the loop
  // waits with `wait_for`, which returns false once it should end.
  void start_background(std::function<void(AccountState&)> loop);
  bool wait_for(std::chrono::nanoseconds delay);

 private:
  AccountClient client_;
  std::shared_ptr<CredentialStore> store_;
  EventSink emit_;
  Clock clock_;

  std::mutex session_mutex_;
  std::optional<AuthSession> session_;
  std::mutex refresh_mutex_;

  std::atomic<bool> login_gate_taken_{false};
  std::mutex pending_mutex_;
  std::shared_ptr<SignInWait> pending_callback_;
  std::chrono::steady_clock::duration sign_in_time_limit_ = kSignInTimeLimit;

  // Made before the thread starts, so the thread never reads the member that
  // is still being assigned its handle.
  std::stop_source stop_;
  std::mutex stop_mutex_;
  std::condition_variable_any stop_cv_;
  std::thread background_;
};

// The state with an empty session, or the error of a base address that does
// not parse.
AuthResult<std::shared_ptr<AccountState>> build_auth_state(const AccountSettings& settings,
                                                           std::shared_ptr<CredentialStore> store, EventSink emit,
                                                           Clock clock);

// Builds the state from the environment's settings, registers it, starts the
// background session refresh, listens for "deep-link://new-url" and hands the
// links present at launch, read as callbacks, to the pending sign-in slot,
// where nothing waits yet. Main thread.
Status init_auth(App& app);

}  // namespace tavorin::auth
