/*
 * Moves a session between the service's token answer, the credential store and the account state.
 * Persisting derives the session from the answer, writes the store entry by entry and only then
 * publishes the session in memory. Clearing runs the other way round, so memory never shows a
 * session while its entries are being deleted.
 */
#include "auth/session_persistence.h"

#include "auth/keyring.h"

namespace tavorin::auth {
namespace {

AuthStatusResult write_or_forget(CredentialStore& store, const char* key, const std::optional<std::string>& value,
                                 bool forget_when_absent) {
  if (value) return store.set(key, *value);
  if (forget_when_absent) return store.remove(key);
  return auth_ok();
}

}  // namespace

AuthStatusResult persist_session(AccountState& state, const TokenResponse& answer, PersistReason reason) {
  AuthSession session = profile_from_claims(answer, state.now());
  CredentialStore& store = state.store();
  const bool sign_in = reason == PersistReason::kSignIn;
  // An engaged user_email wins even when it is blank; unlike session.email, this value is neither
  // trimmed nor backed by the token's claims.
  const std::optional<std::string>& email = answer.user_email ? answer.user_email : answer.email;
  TAVORIN_AUTH_CHECK(write_or_forget(store, kRefreshTokenKey, answer.refresh_token, false));
  TAVORIN_AUTH_CHECK(write_or_forget(store, kUserEmailKey, email, false));
  TAVORIN_AUTH_CHECK(write_or_forget(store, kUserNameKey, session.user_name, sign_in));
  TAVORIN_AUTH_CHECK(write_or_forget(store, kUserAvatarUrlKey, session.avatar_url, sign_in));
  TAVORIN_AUTH_CHECK(write_or_forget(store, kSyncDeviceIdKey, session.sync_device_id, false));
  TAVORIN_AUTH_CHECK(write_or_forget(store, kDesktopSessionIdKey, answer.desktop_session_id, false));
  state.set_session(std::move(session));
  return auth_ok();
}

AuthStatusResult clear_session(AccountState& state) {
  // Emptied first, so a failed removal below still leaves nobody signed in in memory.
  state.set_session(std::nullopt);
  for (const char* key : {kRefreshTokenKey, kUserEmailKey, kUserNameKey, kUserAvatarUrlKey})
    TAVORIN_AUTH_CHECK(state.store().remove(key));
  return auth_ok();
}

}  // namespace tavorin::auth
