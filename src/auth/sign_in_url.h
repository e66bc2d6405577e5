// The address of the sign-in web site's page a browser sign-in opens, with the
// proof-key challenge, the state and, when the loopback server runs, where the
// browser is to come back to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "auth/account_client.h"
#include "auth/auth_error.h"

namespace tavorin::auth {

// Fixed by the command that starts the sign-in, never taken from the page.
enum class SignInMode { kLogin, kGoogleLogin, kSignup };

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a blank
// is "+", every other byte "%" and two upper-case hex digits.
std::string form_encode(std::string_view text);

// The mode's page under the web base, then desktop, code_challenge,
// code_challenge_method, state, [redirect_uri], [next for Google] in that order.
AuthResult<std::string> build_sign_in_url(const AccountClient& client, SignInMode mode, std::string_view challenge,
                                          std::string_view state, const std::optional<std::string>& redirect_uri);

}  // namespace tavorin::auth
