// The five requests of the encrypted sync to the hosted sync service: register
// this device, read the manifest of committed versions, presign an upload or a
// download, and commit a version. Each sends the front end's JSON unchanged as
// the signed-in user (bearer token, device header, one renewal after a 401) and
// answers the service's JSON unchanged; the encrypted bytes never pass through
// here, the page moves them to and from the presigned addresses itself.
#pragma once

#include <string>
#include <string_view>

#include "auth/account_state.h"
#include "auth/auth_error.h"
#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib {

// "velomar/sync/manifest", plus "?" and the stripped query with its leading
// "?" characters skipped, when anything is left. The rest is passed as given:
// the caller form-encodes it.
std::string sync_manifest_path(std::string_view query);

// The registration: a body object without "deviceFingerprint" gains this
// device's fingerprint; any other body is sent as it is. A text "deviceId" in
// the answer is kept under "tavorin.sync_device_id" in the credential store
// (a failing write answers the Keyring sentence instead).
auth::AuthResult<Json> register_sync_device(auth::AccountState& state, Json body);

// Args: body (any JSON value). Answers the service's JSON. Task.
Result<Json> sync_register_device(CommandCall& call);
// Args: query (text, may be empty). GET. Task.
Result<Json> sync_manifest(CommandCall& call);
// Args: body (any JSON value). POST. Task.
Result<Json> sync_presign_upload(CommandCall& call);
Result<Json> sync_presign_download(CommandCall& call);
Result<Json> sync_commit(CommandCall& call);

}  // namespace tavorin::lib
