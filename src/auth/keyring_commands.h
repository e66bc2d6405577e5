// secure_store_secret, secure_read_secret, secure_delete_secret: the front end's
// secrets (provider and search API keys) in the credential store.
//
// A secret id maps to the key "tavorin.assistant." + the trimmed id with every
// character outside A-Z, a-z, 0-9, "-" and "_" replaced by "_". The front end can
// therefore only reach keys under that prefix, never the account's own keys.
#pragma once

#include <string>
#include <string_view>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::auth {

inline constexpr const char* kSecretIdRequired = "Secret id is required.";

// The key of a front-end secret id; "" when the trimmed id is empty.
std::string assistant_secret_key(std::string_view secret_id);

// Args: secretId, value (texts). Stores the value unchanged; answers null.
// Errors: "Secret id is required." (blank id), the Keyring sentence. Task.
Result<Json> secure_store_secret(CommandCall& call);
// Args: secretId. Answers the stored text, or null (no entry, blank id).
// Error: the Keyring sentence. Task.
Result<Json> secure_read_secret(CommandCall& call);
// Args: secretId. Removes the entry; answers null, also when there was none or
// the id is blank. Error: the Keyring sentence. Task.
Result<Json> secure_delete_secret(CommandCall& call);

}  // namespace tavorin::auth
