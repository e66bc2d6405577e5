/*
 * Keeps the account state's shared data behind short locks and wires the state into the
 * application at start-up. The session, the pending slot and the stop wait each have their own
 * mutex, and no method here takes two of them. init_auth builds the state, registers it, starts
 * the refresh thread and then subscribes to links, so the link handler can look the state up from
 * its first call. The destructor ends that thread before the members it uses go away.
 */
#include "auth/account_state.h"

#include "auth/background_refresh.h"
#include "auth/browser_sign_in.h"
#include "common/deep_links.h"

namespace tavorin::auth {

AccountState::AccountState(AccountClient client, std::shared_ptr<CredentialStore> store, EventSink emit, Clock clock)
    : client_(std::move(client)), store_(std::move(store)), emit_(std::move(emit)), clock_(std::move(clock)) {}

AccountState::~AccountState() {
  // The stop request wakes a loop sleeping in wait_for; without it the join could last for the
  // rest of the delay. When start_background never ran, there is nothing to join.
  stop_.request_stop();
  if (background_.joinable()) background_.join();
}

std::optional<AuthSession> AccountState::session() {
  std::lock_guard lock(session_mutex_);
  return session_;
}

void AccountState::set_session(std::optional<AuthSession> session) {
  std::lock_guard lock(session_mutex_);
  session_ = std::move(session);
}

void AccountState::drop_session_if(const std::string& access_token) {
  std::lock_guard lock(session_mutex_);
  if (session_ && session_->access_token == access_token) session_.reset();
}

std::optional<std::optional<AuthSession>> AccountState::try_session() {
  // Two layers of optional keep two answers apart: an empty outer one means the lock was busy, an
  // empty inner one means nobody is signed in.
  std::unique_lock lock(session_mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  return session_;
}

bool AccountState::try_take_login_gate() {
  bool expected = false;
  // Test and set are one atomic step, so of two callers arriving together just one gets true.
  return login_gate_taken_.compare_exchange_strong(expected, true);
}

void AccountState::return_login_gate() { login_gate_taken_ = false; }

void AccountState::register_pending_callback(std::shared_ptr<SignInWait> wait) {
  std::lock_guard lock(pending_mutex_);
  pending_callback_ = std::move(wait);
}

void AccountState::deliver_pending_callback(CallbackOutcome outcome) {
  std::shared_ptr<SignInWait> wait;
  {
    std::lock_guard lock(pending_mutex_);
    // The swap empties the slot under the lock, and the delivery runs after the lock is released,
    // so the wait's own code never runs while pending_mutex_ is held.
    wait.swap(pending_callback_);
  }
  if (wait) (void)wait->deliver(std::move(outcome));
}

void AccountState::clear_pending_callback() {
  std::lock_guard lock(pending_mutex_);
  pending_callback_.reset();
}

void AccountState::start_background(std::function<void(AccountState&)> loop) {
  // Call this once per state: assigning over a thread that is still joinable terminates the
  // process.
  background_ = std::thread([this, loop = std::move(loop)] { loop(*this); });
}

bool AccountState::wait_for(std::chrono::nanoseconds delay) {
  std::stop_token stop = stop_.get_token();
  std::unique_lock lock(stop_mutex_);
  // The predicate is constantly false, so a spurious wake-up goes back to sleep; just the elapsed
  // delay or a stop request ends the wait, and the token then tells which.
  stop_cv_.wait_for(lock, stop, delay, [] { return false; });
  return !stop.stop_requested();
}

AuthResult<std::shared_ptr<AccountState>> build_auth_state(const AccountSettings& settings,
                                                           std::shared_ptr<CredentialStore> store, EventSink emit,
                                                           Clock clock) {
  TAVORIN_AUTH_TRY(AccountClient client, AccountClient::create(settings));
  return std::make_shared<AccountState>(std::move(client), std::move(store), std::move(emit), std::move(clock));
}

Status init_auth(App& app) {
  // The event sink keeps a reference to the application, which therefore has to outlive the state.
  auto built = build_auth_state(
      account_settings_from_environment(), std::make_shared<SystemCredentialStore>(),
      [&app](const std::string& event, const Json& payload) { app.emit(event, payload); },
      [] { return WallClock::now(); });
  if (!built) return fail(built.error().message());
  std::shared_ptr<AccountState> state = std::move(built).value();
  app.manage(state);
  state->start_background([](AccountState& account) { background_session_refresh(account); });
  app.listen(kDeepLinkEvent, [&app](const Json& payload) { on_deep_link_urls(app, payload); });
  for (const auto& link : app.current_links()) state->deliver_pending_callback(parse_callback_url(link));
  return ok_status();
}

}  // namespace tavorin::auth
