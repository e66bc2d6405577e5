/*
 * Signs the user in through the browser. run_browser_login takes the gate, opens a sign-in address
 * and blocks until an outcome arrives, either from the loopback server or, through the pending
 * slot, from a deep link, a cancel or a newer sign-in. It then checks the state value, exchanges
 * the code for tokens and persists the session. The start commands share start_command, which runs
 * this and announces the result, so they block their calling thread for as long as the user takes.
 */
#include "auth/browser_sign_in.h"

#include <memory>
#include <thread>

#include "auth/device_identity.h"
#include "auth/loopback_server.h"
#include "auth/pkce.h"
#include "auth/session_commands.h"
#include "auth/session_persistence.h"
#include "common/default_handler.h"
#include "common/http_url.h"

namespace tavorin::auth {
namespace {

// Whatever ends the sign-in gives the gate back.
class GateHold {
 public:
  // Create it only after the gate was taken; otherwise its destructor would release a gate that
  // another sign-in holds.
  explicit GateHold(AccountState& state) : state_(state) {}
  ~GateHold() { state_.return_login_gate(); }
  GateHold(const GateHold&) = delete;
  GateHold& operator=(const GateHold&) = delete;

 private:
  AccountState& state_;
};

bool take_gate(AccountState& state) {
  if (state.try_take_login_gate()) return true;
  // A sign-in waiting in the browser gives way to the newer one.
  state.deliver_pending_callback(auth_error(AuthErrorKind::kLoginCancelled));
  // The older sign-in needs this time to wake, clean up and return the gate. If it is already past
  // its wait, for example exchanging its code, the cancel finds no one and the second try may fail
  // too.
  std::this_thread::sleep_for(kDisplacedSignInGrace);
  return state.try_take_login_gate();
}

Json optional_text(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

Result<Json> start_command(CommandCall& call, SignInMode mode) {
  auto state = account_state_of(call.app);
  if (!state) return fail(state.error().message());
  AccountState& account = *state.value();
  auto signed_in = run_browser_login(account, open_with_default_handler, mode);
  if (!signed_in) return fail(signed_in.error().message());
  // The sign-in has already succeeded here, so a failed restore does not fail the command: the
  // event still goes out, with its three keys left null.
  auto status = restore_session(account);
  Json payload = {{"email", nullptr}, {"userName", nullptr}, {"avatarUrl", nullptr}};
  if (status) {
    payload["email"] = optional_text(status->email);
    payload["userName"] = optional_text(status->user_name);
    payload["avatarUrl"] = optional_text(status->avatar_url);
  }
  account.emit(kSignedInEvent, payload);
  return Json(nullptr);
}

}  // namespace

AuthStatusResult run_browser_login(AccountState& state, const UrlOpener& open, SignInMode mode) {
  if (!take_gate(state)) return auth_error(AuthErrorKind::kLoginInProgress);
  GateHold gate(state);

  PkcePair pkce = new_pkce_pair();
  std::string expected_state = new_sign_in_state();
  auto wait = std::make_shared<SignInWait>();
  // Stays empty when the server cannot start. The sign-in then goes on without a redirect address,
  // and the answer has to come through a deep link.
  std::unique_ptr<LoopbackServer> loopback;
  if (auto started = LoopbackServer::start(
          expected_state, [wait](CallbackOutcome outcome) { (void)wait->deliver(std::move(outcome)); }))
    loopback = std::move(started.value());
  std::optional<std::string> redirect_uri;
  if (loopback) redirect_uri = loopback->redirect_uri();

  // Registered before the browser opens, so an answer or a cancel that comes at once finds the
  // wait in the slot.
  state.register_pending_callback(wait);
  // The lambda gathers the early exits, a bad address or a browser that did not open, so that each
  // of them still passes through the clean-up below.
  CallbackOutcome outcome = [&]() -> CallbackOutcome {
    TAVORIN_AUTH_TRY(std::string address,
                     build_sign_in_url(state.client(), mode, pkce.challenge, expected_state, redirect_uri));
    if (auto opened = open(address); !opened)
      return auth_error(AuthErrorKind::kMessage, "Could not open browser: " + opened.error());
    return wait->wait(state.sign_in_time_limit());
  }();
  // From here on a late link meets an empty slot and is dropped.
  state.clear_pending_callback();
  loopback.reset();
  if (!outcome) return outcome.error();
  // A tavorin: link is checked here; the loopback server checked its own.
  if (!states_match(expected_state, outcome->state)) return auth_error(AuthErrorKind::kInvalidState);

  // The device identity is read before the code is sent, so a failing store ends the sign-in with
  // the code still unused.
  TAVORIN_AUTH_TRY(DeviceIdentity device, device_identity(state.store()));
  TAVORIN_AUTH_TRY(
      TokenResponse answer,
      state.client().post_token_request("auth/token", code_exchange_request(outcome->code, pkce.verifier, device)));
  return persist_session(state, answer, PersistReason::kSignIn);
}

void on_deep_link_urls(App& app, const Json& payload) {
  if (!payload.is_array()) return;
  // The whole list is checked before anything is delivered: one entry that is not a string or does
  // not parse drops the good links beside it as well.
  for (const auto& link : payload)
    if (!link.is_string() || !http::Url::parse(link.get<std::string>())) return;
  auto state = app.state<AccountState>();
  if (!state) return;
  for (const auto& link : payload) state->deliver_pending_callback(parse_callback_url(link.get<std::string>()));
}

Result<Json> auth_start_login(CommandCall& call) { return start_command(call, SignInMode::kLogin); }
Result<Json> auth_start_signup(CommandCall& call) { return start_command(call, SignInMode::kSignup); }
Result<Json> auth_start_google_login(CommandCall& call) { return start_command(call, SignInMode::kGoogleLogin); }

Result<Json> auth_cancel_login(CommandCall& call) {
  // Cancelling with no state or no waiting sign-in is not an error; the answer is null either way.
  if (auto state = call.app.state<AccountState>())
    state->deliver_pending_callback(auth_error(AuthErrorKind::kLoginCancelled));
  return Json(nullptr);
}

// Only returns the address; opening it is left to the caller.
Result<Json> auth_open_forgot_password(CommandCall& call) {
  auto state = account_state_of(call.app);
  if (!state) return fail(state.error().message());
  auto address = state.value()->client().forgot_password_url();
  if (!address) return fail(address.error().message());
  return Json(address.value());
}

Result<Json> auth_account_web_page(CommandCall& call) {
  auto state = account_state_of(call.app);
  if (!state) return fail(state.error().message());
  auto address = state.value()->client().web_page_url("login");
  if (!address) return fail(address.error().message());
  return Json(address.value().text());
}

}  // namespace tavorin::auth
