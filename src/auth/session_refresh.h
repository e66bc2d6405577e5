// When the in-memory access token counts as expired, handing out a usable
// session, and renewing it from the stored refresh token.
//
// At most one refresh talks to the service at a time: callers that find the
// session expired together queue on the refresh lock, and the ones after the
// first find the renewed session and send nothing. A refresh the service
// refuses signs the session out: the stored refresh token is deleted and
// "auth://re-login-required" is sent once.
#pragma once

#include <chrono>
#include <optional>

#include "auth/account_state.h"
#include "auth/auth_error.h"
#include "auth/auth_session.h"

namespace tavorin::auth {

// An access token counts as expired this long before its expiry.
inline constexpr std::chrono::seconds kExpiryMargin{60};

// The session's expiry, else the access token's "exp" claim.
std::optional<WallTime> session_expiry(const AuthSession& session);
// True once 60 s or less are left, and for a session without a known expiry.
bool access_token_expired(const AuthSession& session, WallTime now);

// The session in memory while its access token is fresh, else refresh_session.
AuthResult<AuthSession> valid_session(AccountState& state);

// Renews the session from "tavorin.refresh_token" (POST "auth/refresh"),
// unless a session renewed while this call waited for the lock is fresh. No
// stored token: ReLoginRequired with nothing cleared. A refused token: the
// session emptied, the stored token deleted, "auth://re-login-required" sent,
// ReLoginRequired. Any other failure leaves everything as it was.
AuthResult<AuthSession> refresh_session(AccountState& state);

}  // namespace tavorin::auth
