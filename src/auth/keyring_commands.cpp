/*
 * Lets the front end store, read and delete assistant secrets in the system keyring. Each command
 * reads its arguments, turns the secret's id into a keyring key under a prefix of its own, and
 * makes one keyring call, so an id cannot reach the account's entries.
 */
#include "auth/keyring_commands.h"

#include "auth/keyring.h"
#include "common/unicode_space.h"

namespace tavorin::auth {
namespace {

constexpr const char* kAssistantKeyPrefix = "tavorin.assistant.";

struct StoreArgs {
  std::string secret_id;
  std::string value;
};

Result<StoreArgs> parse_store_args(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto secret_id, args.required_string("secretId"));
  TAVORIN_TRY(auto value, args.required_string("value"));
  return StoreArgs{std::move(secret_id), std::move(value)};
}

Result<std::string> parse_secret_id(CommandCall& call) { return Args(call).required_string("secretId"); }

bool keeps(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

// For example, " my key/é " is trimmed and becomes "tavorin.assistant.my_key__".
std::string assistant_secret_key(std::string_view secret_id) {
  std::string_view trimmed = trim_unicode_space(secret_id);
  // Returned without the prefix, so callers can recognise a blank id by an empty key.
  if (trimmed.empty()) return "";
  std::string key = kAssistantKeyPrefix;
  for (size_t i = 0; i < trimmed.size();) {
    auto c = static_cast<unsigned char>(trimmed[i]);
    if (c < 0x80) {
      key += keeps(c) ? static_cast<char>(c) : '_';
      ++i;
      continue;
    }
    // One "_" per character: skip the continuation bytes of this one.
    key += '_';
    // Continuation bytes have the form 10xxxxxx, so the two bytes of "é" give one "_".
    ++i;
    while (i < trimmed.size() && (static_cast<unsigned char>(trimmed[i]) & 0xC0) == 0x80) ++i;
  }
  return key;
}

Result<Json> secure_store_secret(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_store_args(call));
  std::string key = assistant_secret_key(args.secret_id);
  // Storing under a blank id is an error, while reading or deleting one answers null.
  if (key.empty()) return fail(kSecretIdRequired);
  TAVORIN_CHECK(keyring_set(key, args.value));
  return Json(nullptr);
}

Result<Json> secure_read_secret(CommandCall& call) {
  TAVORIN_TRY(auto secret_id, parse_secret_id(call));
  std::string key = assistant_secret_key(secret_id);
  if (key.empty()) return Json(nullptr);
  TAVORIN_TRY(auto value, keyring_get(key));
  // Tests for an entry, not for text: a stored empty string comes back as "", not null.
  return value ? Json(*value) : Json(nullptr);
}

Result<Json> secure_delete_secret(CommandCall& call) {
  TAVORIN_TRY(auto secret_id, parse_secret_id(call));
  std::string key = assistant_secret_key(secret_id);
  if (key.empty()) return Json(nullptr);
  TAVORIN_CHECK(keyring_delete(key));
  return Json(nullptr);
}

}  // namespace tavorin::auth
