/*
 * Runs the refresh loop: each pass checks for a stored token, renews the session if needed and
 * returns the delay that wait_for then sleeps.
 */
#include "auth/background_refresh.h"

#include <algorithm>

#include "auth/keyring.h"
#include "auth/session_refresh.h"

namespace tavorin::auth {

std::chrono::nanoseconds next_refresh_delay(AccountState& state) {
  auto held = state.try_session();
  // The lock is held elsewhere, or there is no session.
  if (!held || !*held) return kLongestWait;
  auto expiry = session_expiry(**held);
  if (!expiry) return kLongestWait;
  WallTime now = state.now();
  // An expired token gets the long wait, not zero, so a failed refresh is not retried in a tight
  // loop.
  if (*expiry <= now) return kLongestWait;
  auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*expiry - now);
  if (left <= kExpiryMargin) return kLongestWait;
  // With 200 s left the wait is 140 s.
  return std::min<std::chrono::nanoseconds>(left - kExpiryMargin, kLongestWait);
}

std::chrono::nanoseconds background_refresh_pass(AccountState& state) {
  auto stored = state.store().peek(kRefreshTokenKey);
  if (!stored || stored->locked || !stored->value) return kLongestWait;
  auto session = state.session();
  if (!session || access_token_expired(*session, state.now())) {
    if (refresh_session(state)) state.emit(kSessionRefreshedEvent, nullptr);
  }
  return next_refresh_delay(state);
}

void background_session_refresh(AccountState& state) {
  if (!state.wait_for(kFirstPassDelay)) return;
  while (state.wait_for(background_refresh_pass(state))) {}
}

}  // namespace tavorin::auth
