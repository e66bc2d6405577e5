// The hosted Velomar services as the signed-in user: two request functions that
// add the session's access token and device header, renew the token once when
// the service answers 401, and hand its JSON back unchanged; and the ten
// commands over them, one per API path.
#pragma once

#include <string_view>

#include "auth/account_state.h"
#include "auth/auth_error.h"
#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::auth {

// GET `path` under the API base with a usable session. On a 401 the session is
// emptied (when it still holds the token that was refused), refreshed once and
// the request sent again; the second answer is final.
AuthResult<Json> velomar_get(AccountState& state, std::string_view path);
// The same for a POST of `body`, sent unchanged both times.
AuthResult<Json> velomar_post(AccountState& state, std::string_view path, const Json& body);

// No args; GET. Each answers the service's JSON unchanged, or an AuthError
// sentence ("Please sign in again.", "Access token expired.", the Network,
// RateLimited and InvalidResponse sentences). Task.
Result<Json> velomar_usage_get(CommandCall& call);
Result<Json> velomar_tolvan_usage(CommandCall& call);
Result<Json> velomar_tolvan_models(CommandCall& call);
Result<Json> velomar_marlux_status(CommandCall& call);
Result<Json> velomar_marlux_usage(CommandCall& call);
Result<Json> velomar_marlux_models(CommandCall& call);
// Args: body (any JSON value, required; null is sent as null); POST. Task.
Result<Json> velomar_marlux_route(CommandCall& call);
Result<Json> velomar_zevra_search(CommandCall& call);
Result<Json> velomar_zevra_email_send(CommandCall& call);
Result<Json> velomar_zevra_email_schedule(CommandCall& call);

}  // namespace tavorin::auth
