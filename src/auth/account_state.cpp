#include "auth/account_state.h"

#include "auth/background_refresh.h"
#include "common/deep_links.h"

namespace tavorin::auth {

AccountState::AccountState(AccountClient client, std::shared_ptr<CredentialStore> store, EventSink emit, Clock clock)
    : client_(std::move(client)), store_(std::move(store)), emit_(std::move(emit)), clock_(std::move(clock)) {}

AccountState::~AccountState() {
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
  std::unique_lock lock(session_mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  return session_;
}

void AccountState::deliver_callback(const std::string& link) {
  std::lock_guard lock(sign_in_mutex_);
  if (sign_in_waiting_) pending_callback_ = link;
}

bool AccountState::begin_sign_in() {
  std::lock_guard lock(sign_in_mutex_);
  if (sign_in_waiting_) return false;
  sign_in_waiting_ = true;
  pending_callback_.reset();
  return true;
}

void AccountState::end_sign_in() {
  std::lock_guard lock(sign_in_mutex_);
  sign_in_waiting_ = false;
  pending_callback_.reset();
}

bool AccountState::sign_in_pending() {
  std::lock_guard lock(sign_in_mutex_);
  return sign_in_waiting_;
}

void AccountState::start_background(std::function<void(AccountState&)> loop) {
  background_ = std::thread([this, loop = std::move(loop)] { loop(*this); });
}

bool AccountState::wait_for(std::chrono::nanoseconds delay) {
  std::stop_token stop = stop_.get_token();
  std::unique_lock lock(stop_mutex_);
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
  auto built = build_auth_state(
      account_settings_from_environment(), std::make_shared<SystemCredentialStore>(),
      [&app](const std::string& event, const Json& payload) { app.emit(event, payload); },
      [] { return WallClock::now(); });
  if (!built) return fail(built.error().message());
  std::shared_ptr<AccountState> state = std::move(built).value();
  app.manage(state);
  state->start_background([](AccountState& account) { background_session_refresh(account); });
  std::weak_ptr<AccountState> weak = state;
  app.listen(kDeepLinkEvent, [weak](const Json& payload) {
    auto account = weak.lock();
    if (!account || !payload.is_array()) return;
    for (const auto& link : payload)
      if (link.is_string()) account->deliver_callback(link.get<std::string>());
  });
  for (const auto& link : app.current_links()) state->deliver_callback(link);
  return ok_status();
}

}  // namespace tavorin::auth
