// auth_status, auth_logout and auth_revoke_session: the front end's view of the
// sign-in and its way out.
#pragma once

#include "auth/account_state.h"
#include "auth/auth_error.h"
#include "auth/auth_session.h"
#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::auth {

// The status behind `auth_status`: signed in with a usable session (its own
// profile, else the cached one); signed out and expired when no refresh token is
// stored or the service refused it (the cached profile still shown); offline
// when the service is unreachable (signed in exactly when an e-mail is cached).
// Any other failure is the error.
AuthResult<AuthStatus> restore_session(AccountState& state);

// Revokes the live refresh token at the service when there is a session to
// authorise it (both attempts only), clears the stored session, sends
// "auth://signed-out". Fails only when the credential store fails to clear.
AuthStatusResult sign_out(AccountState& state);

// No args. Answers the AuthStatus object; errors: the AuthError sentences
// (InvalidResponse, RateLimited, Keyring). Task.
Result<Json> auth_status(CommandCall& call);
// No args. Answers null; error: the Keyring sentence. Task.
Result<Json> auth_logout(CommandCall& call);
// The same steps as auth_logout. Task.
Result<Json> auth_revoke_session(CommandCall& call);

// The registered account state, or ReLoginRequired when there is none.
AuthResult<std::shared_ptr<AccountState>> account_state_of(App& app);

}  // namespace tavorin::auth
