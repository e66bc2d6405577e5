// The background session refresh: for the whole run it looks at the session a
// little before its access token runs out and renews it with the ordinary
// refresh, so hosted services are ready without waiting, and a refresh token the
// service no longer accepts is noticed while the user does nothing.
#pragma once

#include <chrono>

#include "auth/account_state.h"

namespace tavorin::auth {

inline constexpr std::chrono::seconds kFirstPassDelay{2};
inline constexpr std::chrono::seconds kLongestWait{300};

// How long to wait before the next pass: 60 s before the access token's expiry,
// at most 300 s; 300 s when there is no session, no known expiry, 60 s or less
// left, or someone else holds the session lock right now.
std::chrono::nanoseconds next_refresh_delay(AccountState& state);

// One pass: when a refresh token is stored (read without ever prompting to
// unlock the store) and the session is missing or expired, refresh it; a renewal
// sends "auth://session-refreshed". Answers the wait before the next pass.
std::chrono::nanoseconds background_refresh_pass(AccountState& state);

// The loop: the first pass after 2 s, then pass after pass until the state ends.
void background_session_refresh(AccountState& state);

}  // namespace tavorin::auth
