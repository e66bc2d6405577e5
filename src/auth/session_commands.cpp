/*
 * The status and sign-out commands both begin with valid_session, which yields a usable session or
 * the reason there is none. The status combines that outcome with the profile in the credential
 * store, while sign-out uses it to authorise a revocation before clearing what is stored.
 */
#include "auth/session_commands.h"

#include "auth/keyring.h"
#include "auth/session_persistence.h"
#include "auth/session_refresh.h"

namespace tavorin::auth {
namespace {

struct CachedProfile {
  std::optional<std::string> email, user_name, avatar_url;
};

// A missing entry is left empty and is no failure; only a failed read ends the call.
AuthResult<CachedProfile> cached_profile(CredentialStore& store) {
  CachedProfile cached;
  TAVORIN_AUTH_TRY(cached.email, store.get(kUserEmailKey));
  TAVORIN_AUTH_TRY(cached.user_name, store.get(kUserNameKey));
  TAVORIN_AUTH_TRY(cached.avatar_url, store.get(kUserAvatarUrlKey));
  return cached;
}

}  // namespace

AuthResult<std::shared_ptr<AccountState>> account_state_of(App& app) {
  auto state = app.state<AccountState>();
  if (!state) return auth_error(AuthErrorKind::kReLoginRequired);
  return state;
}

AuthResult<AuthStatus> restore_session(AccountState& state) {
  auto session = valid_session(state);
  // These two failures still describe a status; any other is returned before the cache is read.
  if (!session && !session.failed_with(AuthErrorKind::kReLoginRequired) &&
      !session.failed_with(AuthErrorKind::kNetwork))
    return session.error();
  // Read after valid_session, so that whatever a refresh has stored is already included.
  TAVORIN_AUTH_TRY(CachedProfile cached, cached_profile(state.store()));
  AuthStatus status;
  status.email = cached.email;
  status.user_name = cached.user_name;
  status.avatar_url = cached.avatar_url;
  if (session) {
    status.signed_in = true;
    // Each field is replaced on its own: a session with an e-mail but no name keeps the cached
    // name.
    if (session->email) status.email = session->email;
    if (session->user_name) status.user_name = session->user_name;
    if (session->avatar_url) status.avatar_url = session->avatar_url;
  } else if (session.failed_with(AuthErrorKind::kReLoginRequired)) {
    status.session_expired = true;
  } else {
    status.offline = true;
    status.signed_in = cached.email.has_value();
  }
  return status;
}

AuthStatusResult sign_out(AccountState& state) {
  auto session = valid_session(state);
  // Read after the refresh above, which may have rotated the token: revoking
  // the one read before would leave the live token valid at the service.
  auto refresh_token = state.store().get(kRefreshTokenKey);
  // Needs a session for its access token, a successful read and a token that is present. The
  // result is dropped, so a failed revocation does not stop the sign-out.
  if (session && refresh_token && refresh_token.value())
    (void)state.client().revoke_refresh_token(session->access_token, *refresh_token.value());
  // On failure the event is not sent, so listeners hear of a sign-out only once the entries are
  // cleared.
  TAVORIN_AUTH_CHECK(clear_session(state));
  state.emit(kSignedOutEvent, nullptr);
  return auth_ok();
}

Result<Json> auth_status(CommandCall& call) {
  auto state = account_state_of(call.app);
  if (!state) return fail(state.error().message());
  auto status = restore_session(*state.value());
  if (!status) return fail(status.error().message());
  return auth_status_json(status.value());
}

Result<Json> auth_logout(CommandCall& call) {
  auto state = account_state_of(call.app);
  if (!state) return fail(state.error().message());
  auto done = sign_out(*state.value());
  if (!done) return fail(done.error().message());
  return Json(nullptr);
}

Result<Json> auth_revoke_session(CommandCall& call) { return auth_logout(call); }

}  // namespace tavorin::auth
