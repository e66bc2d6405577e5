/*
 * Passes each credential call on to the matching keyring function under this store's service name
 * and turns a failure into an account error, keeping no credential itself.
 */
#include "auth/credential_store.h"

#include "auth/keyring.h"

namespace tavorin::auth {

AuthResult<std::optional<std::string>> SystemCredentialStore::get(const std::string& key) {
  auto got = keyring_get(key, service_);
  if (!got) return keyring_auth_error(got.error());
  return std::move(got).value();
}

AuthStatusResult SystemCredentialStore::set(const std::string& key, const std::string& value) {
  auto done = keyring_set(key, value, service_);
  if (!done) return keyring_auth_error(done.error());
  return auth_ok();
}

AuthStatusResult SystemCredentialStore::remove(const std::string& key) {
  auto done = keyring_delete(key, service_);
  if (!done) return keyring_auth_error(done.error());
  return auth_ok();
}

AuthResult<PeekedCredential> SystemCredentialStore::peek(const std::string& key) {
  auto got = keyring_peek(key, service_);
  if (!got) return keyring_auth_error(got.error());
  PeekedCredential out;
  // A locked entry is a success without a value, so callers must check `locked` before they take
  // an empty value to mean a missing entry.
  out.locked = got->locked;
  out.value = std::move(got->value);
  return out;
}

}  // namespace tavorin::auth
