/*
 * Turns front-end sync commands into calls to the hosted service. Each command reads its argument
 * first, then looks up the account state, sends one request through the auth layer and converts
 * that layer's result into a command result. Registration alone adds to the body and stores part
 * of the answer.
 */
#include "lib/sync/sync_commands.h"

#include "auth/device_identity.h"
#include "auth/keyring.h"
#include "auth/session_commands.h"
#include "auth/velomar_commands.h"

namespace tavorin::lib {
namespace {

constexpr std::string_view kManifestPath = "velomar/sync/manifest";

// A fixed ASCII set: std::isspace depends on the locale and is undefined for negative char values.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

Result<Json> post_command(CommandCall& call, std::string_view path) {
  TAVORIN_TRY(Json body, Args(call).required_value("body"));
  auto state = auth::account_state_of(call.app);
  if (!state) return fail(state.error().message());
  return auth::auth_result_to_command(auth::velomar_post(*state.value(), path, body));
}

}  // namespace

std::string sync_manifest_path(std::string_view query) {
  while (!query.empty() && is_space(query.front())) query.remove_prefix(1);
  while (!query.empty() && is_space(query.back())) query.remove_suffix(1);
  std::string path(kManifestPath);
  if (query.empty()) return path;
  // A query of "?" characters alone keeps one bare "?".
  size_t first = query.find_first_not_of('?');
  path += '?';
  if (first != std::string_view::npos) path.append(query.substr(first));
  return path;
}

auth::AuthResult<Json> register_sync_device(auth::AccountState& state, Json body) {
  // Presence is what counts: a null fingerprint is left alone. If the fingerprint cannot be had,
  // nothing is sent.
  if (body.is_object() && !body.contains("deviceFingerprint")) {
    TAVORIN_AUTH_TRY(std::string fingerprint, auth::device_fingerprint(state.store()));
    body["deviceFingerprint"] = fingerprint;
  }
  TAVORIN_AUTH_TRY(Json answer, auth::velomar_post(state, "velomar/sync/register-device", body));
  if (answer.is_object()) {
    auto device = answer.find("deviceId");
    if (device != answer.end() && device->is_string()) {
      // Runs after the service has answered, so a failed write does not undo the registration
      // there. An answer without a text id leaves any earlier stored id in place.
      TAVORIN_AUTH_CHECK(state.store().set(auth::kSyncDeviceIdKey, device->get<std::string>()));
    }
  }
  return answer;
}

Result<Json> sync_register_device(CommandCall& call) {
  // Read before the account lookup, so a missing body is reported even when no account state
  // exists.
  TAVORIN_TRY(Json body, Args(call).required_value("body"));
  auto state = auth::account_state_of(call.app);
  if (!state) return fail(state.error().message());
  return auth::auth_result_to_command(register_sync_device(*state.value(), std::move(body)));
}

Result<Json> sync_manifest(CommandCall& call) {
  TAVORIN_TRY(std::string query, Args(call).required_string("query"));
  auto state = auth::account_state_of(call.app);
  if (!state) return fail(state.error().message());
  return auth::auth_result_to_command(auth::velomar_get(*state.value(), sync_manifest_path(query)));
}

Result<Json> sync_presign_upload(CommandCall& call) { return post_command(call, "velomar/sync/presign-upload"); }
Result<Json> sync_presign_download(CommandCall& call) { return post_command(call, "velomar/sync/presign-download"); }
Result<Json> sync_commit(CommandCall& call) { return post_command(call, "velomar/sync/commit"); }

}  // namespace tavorin::lib
