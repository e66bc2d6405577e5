// Signing in, or creating an account, with an e-mail address and a password.
//
// The e-mail is trimmed of Unicode white space and lower-cased before it is
// checked and sent; the password goes out exactly as typed. Neither is ever
// logged. There is no local fallback: when the service cannot be reached the
// user is told so and stays signed out.
#pragma once

#include <string>
#include <string_view>

#include "auth/account_state.h"
#include "auth/auth_error.h"
#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::auth {

inline constexpr size_t kMinimumPasswordLength = 8;

// Trimmed of Unicode white space, then the full Unicode lower-case mapping.
std::string normalize_email(std::string_view email);

// "Enter a valid email address." or "Enter your password.", or nothing.
std::optional<std::string> validate_credentials_input(const std::string& normalized_email, const std::string& password);

// Sends the credentials to "auth/register" when `register_account`, else to
// "auth/login", stores the session and announces "auth://signed-in" with
// {email, userName, avatarUrl} from the credential store.
AuthStatusResult password_login(AccountState& state, const std::string& email, const std::string& password,
                                bool register_account);

// The commands' steps: the input checks, for a registration the length of the
// password (in Unicode scalar values), then `password_login`.
AuthStatusResult password_sign_in(AccountState& state, const std::string& email, const std::string& password,
                                  bool register_account);

// Args: email, password (text). Answer null, or the failure's sentence. Task.
Result<Json> auth_login_with_password(CommandCall& call);
// The same, with a password of at least 8 characters. Task.
Result<Json> auth_register_with_password(CommandCall& call);

}  // namespace tavorin::auth
