// The browser sign-in: the user signs in, signs up or signs in with Google on
// the hosted service's own pages in the system browser, and the browser brings
// a one-time code back, either to the loopback server or as a tavorin: link
// (also one a second launch hands over). The code goes to "auth/token" with the
// proof-key verifier that never left this process.
//
// One sign-in runs at a time. A newer one cancels a waiting one through the
// pending-callback slot; one that is still preparing or exchanging makes the
// newer one fail with LoginInProgress.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "auth/account_state.h"
#include "auth/auth_error.h"
#include "auth/sign_in_url.h"
#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::auth {

inline constexpr std::chrono::milliseconds kDisplacedSignInGrace{150};

// Hands the sign-in page's address to the browser; fails with the system's text.
using UrlOpener = std::function<Status(const std::string& address)>;

// The whole flow, up to the stored session: gate, proof key and state, loopback
// server (the sign-in goes on without one when it cannot listen), address,
// browser, the wait (the state's time limit), the state check, the code
// exchange and the store. The loopback port is closed when it ends, whatever
// ended it.
AuthStatusResult run_browser_login(AccountState& state, const UrlOpener& open, SignInMode mode);

// The shell's "deep-link://new-url" payload, a JSON array of addresses: each
// read as a callback and delivered, so only the first reaches a waiting
// sign-in. A payload that is not an array of absolute addresses is ignored.
void on_deep_link_urls(App& app, const Json& payload);

// No args. Each answers null once the sign-in has ended signed in, having sent
// "auth://signed-in" {email, userName, avatarUrl}; else the error's sentence.
// Task: they wait up to the sign-in's time limit.
Result<Json> auth_start_login(CommandCall& call);
Result<Json> auth_start_signup(CommandCall& call);
Result<Json> auth_start_google_login(CommandCall& call);
// No args. Ends a waiting sign-in with LoginCancelled; null, always.
Result<Json> auth_cancel_login(CommandCall& call);
// No args. The password-reset page's address (the page opens in the browser
// through the front end's own opener).
Result<Json> auth_open_forgot_password(CommandCall& call);
// No args. The account website's sign-in page, from which a signed-in user
// manages billing and services: the web base this process was started with,
// so the page opens the same site the sign-in uses.
Result<Json> auth_account_web_page(CommandCall& call);

}  // namespace tavorin::auth
