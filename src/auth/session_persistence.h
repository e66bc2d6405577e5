// Storing a token answer as the current session, and clearing the session with
// its stored credentials.
//
// The refresh token and a small cached profile live in the credential store; the
// access token only in memory. Writes are separate store calls, not one
// transaction: the first that fails ends the operation and the session in memory
// is then left as it was.
#pragma once

#include "auth/account_state.h"
#include "auth/auth_error.h"
#include "auth/token_response.h"

namespace tavorin::auth {

// A sign-in starts a new account's cache: the cached name and avatar the answer
// lacks are deleted, so a second account never shows the first one's. A
// refresh keeps them.
enum class PersistReason { kSignIn, kRefresh };

// Writes, each only when the answer has a value: the refresh token, the e-mail
// as received, the session's name and avatar, the sync device id and the
// desktop session id. Then replaces the session in memory.
AuthStatusResult persist_session(AccountState& state, const TokenResponse& answer, PersistReason reason);

// Empties the session, then deletes the refresh token, e-mail, name and avatar
// (a missing entry counts as deleted). The device ids and fingerprint stay.
AuthStatusResult clear_session(AccountState& state);

}  // namespace tavorin::auth
