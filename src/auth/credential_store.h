// What the account code needs of the credential store, behind one interface so
// a test can make a chosen call fail; the product always uses the system's
// keyring (SystemCredentialStore). Failures carry the `Keyring` account error.
#pragma once

#include <optional>
#include <string>

#include "auth/auth_error.h"
#include "auth/keyring.h"

namespace tavorin::auth {

struct PeekedCredential {
  bool locked = false;  // the entry exists but its collection is locked
  std::optional<std::string> value;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual AuthResult<std::optional<std::string>> get(const std::string& key) = 0;
  virtual AuthStatusResult set(const std::string& key, const std::string& value) = 0;
  // A missing entry counts as removed.
  virtual AuthStatusResult remove(const std::string& key) = 0;
  // Reads without ever asking the user to unlock the store.
  virtual AuthResult<PeekedCredential> peek(const std::string& key) = 0;
};

class SystemCredentialStore : public CredentialStore {
 public:
  // The program's own service name, or another one (tests).
  explicit SystemCredentialStore(std::string service = kKeyringService) : service_(std::move(service)) {}
  AuthResult<std::optional<std::string>> get(const std::string& key) override;
  AuthStatusResult set(const std::string& key, const std::string& value) override;
  AuthStatusResult remove(const std::string& key) override;
  AuthResult<PeekedCredential> peek(const std::string& key) override;

 private:
  std::string service_;
};

}  // namespace tavorin::auth
