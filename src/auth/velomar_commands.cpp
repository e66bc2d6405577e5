/*
 * Carries each command as one authorized request to the hosted service. A command passes its fixed
 * path to a GET or POST helper, which looks up the account state of the calling app and runs the
 * matching request function. That function wraps its send in a lambda, so one shared routine can
 * run it again with a renewed session.
 */
#include "auth/velomar_commands.h"

#include <functional>

#include "auth/session_commands.h"
#include "auth/session_refresh.h"

namespace tavorin::auth {
namespace {

using Send = std::function<AuthResult<Json>(const AuthSession&)>;

// `send` must read its token from the session it is given, since a second call gets a different
// one. A failed session lookup or refresh returns at once, without a further send.
AuthResult<Json> with_one_retry(AccountState& state, const Send& send) {
  TAVORIN_AUTH_TRY(AuthSession session, valid_session(state));
  auto first = send(session);
  if (!first.failed_with(AuthErrorKind::kAccessTokenExpired)) return first;
  // Names the refused token, so a session that another call has renewed in the meantime stays in
  // place.
  state.drop_session_if(session.access_token);
  TAVORIN_AUTH_TRY(AuthSession renewed, refresh_session(state));
  return send(renewed);
}

Result<Json> get_command(CommandCall& call, std::string_view path) {
  auto state = account_state_of(call.app);
  if (!state) return fail(state.error().message());
  return auth_result_to_command(velomar_get(*state.value(), path));
}

Result<Json> post_command(CommandCall& call, std::string_view path) {
  // Read first, so a call without a body fails before the account is looked up.
  TAVORIN_TRY(Json body, Args(call).required_value("body"));
  auto state = account_state_of(call.app);
  if (!state) return fail(state.error().message());
  return auth_result_to_command(velomar_post(*state.value(), path, body));
}

}  // namespace

AuthResult<Json> velomar_get(AccountState& state, std::string_view path) {
  // Capturing by reference is sound because the lambda runs only before with_one_retry returns.
  return with_one_retry(state, [&](const AuthSession& session) {
    return state.client().send_authorized_get(path, session.access_token, session.sync_device_id);
  });
}

AuthResult<Json> velomar_post(AccountState& state, std::string_view path, const Json& body) {
  return with_one_retry(state, [&](const AuthSession& session) {
    return state.client().send_authorized_post(path, session.access_token, body, session.sync_device_id);
  });
}

Result<Json> velomar_usage_get(CommandCall& call) { return get_command(call, "velomar/usage"); }
Result<Json> velomar_tolvan_usage(CommandCall& call) { return get_command(call, "velomar/tolvan/usage"); }
Result<Json> velomar_tolvan_models(CommandCall& call) { return get_command(call, "velomar/tolvan/models"); }
Result<Json> velomar_marlux_status(CommandCall& call) { return get_command(call, "velomar/marlux/status"); }
Result<Json> velomar_marlux_usage(CommandCall& call) { return get_command(call, "velomar/marlux/usage"); }
Result<Json> velomar_marlux_models(CommandCall& call) { return get_command(call, "velomar/marlux/models"); }
Result<Json> velomar_marlux_route(CommandCall& call) { return post_command(call, "velomar/marlux/route"); }
Result<Json> velomar_zevra_search(CommandCall& call) { return post_command(call, "velomar/zevra/search"); }
Result<Json> velomar_zevra_email_send(CommandCall& call) { return post_command(call, "velomar/zevra/emails/send"); }
Result<Json> velomar_zevra_email_schedule(CommandCall& call) {
  return post_command(call, "velomar/zevra/emails/schedule");
}

}  // namespace tavorin::auth
