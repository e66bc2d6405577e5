/*
 * Decides whether the session in memory can still be used and, if not, trades the stored refresh
 * token for a new one. valid_session makes a first check without the refresh lock; refresh_session
 * repeats it under the lock, sends the request and stores the answer through persist_session
 * before returning the session.
 */
#include "auth/session_refresh.h"

#include "auth/device_identity.h"
#include "auth/keyring.h"
#include "auth/session_persistence.h"

namespace tavorin::auth {

std::optional<WallTime> session_expiry(const AuthSession& session) {
  if (session.expires_at) return session.expires_at;
  return expiry_claim(session.access_token);
}

bool access_token_expired(const AuthSession& session, WallTime now) {
  auto expiry = session_expiry(session);
  if (!expiry) return true;
  if (*expiry < now) return true;
  return *expiry - now <= kExpiryMargin;
}

AuthResult<AuthSession> valid_session(AccountState& state) {
  auto session = state.session();
  if (session && !access_token_expired(*session, state.now())) return *session;
  return refresh_session(state);
}

AuthResult<AuthSession> refresh_session(AccountState& state) {
  std::lock_guard refreshing(state.refresh_lock());
  // A caller that waited for the lock finds the session the previous holder stored and returns
  // here, without spending the rotated refresh token.
  if (auto session = state.session(); session && !access_token_expired(*session, state.now())) return *session;

  TAVORIN_AUTH_TRY(auto refresh_token, state.store().get(kRefreshTokenKey));
  if (!refresh_token) return auth_error(AuthErrorKind::kReLoginRequired);
  TAVORIN_AUTH_TRY(DeviceIdentity device, device_identity(state.store()));

  auto answer = state.client().post_token_request("auth/refresh", refresh_request(*refresh_token, device));
  if (answer.failed_with(AuthErrorKind::kReLoginRequired)) {
    state.set_session(std::nullopt);
    TAVORIN_AUTH_CHECK(state.store().remove(kRefreshTokenKey));
    state.emit(kReLoginRequiredEvent, nullptr);
    return answer.error();
  }
  if (!answer) return answer.error();
  TAVORIN_AUTH_CHECK(persist_session(state, answer.value(), PersistReason::kRefresh));

  // clear_session does not take the refresh lock, so the session just stored may already be gone.
  auto renewed = state.session();
  if (!renewed) return auth_error(AuthErrorKind::kReLoginRequired);
  return *renewed;
}

}  // namespace tavorin::auth
