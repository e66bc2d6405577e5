/*
 * Turns an account error into its two texts: the sentence for the user and a compact form for
 * diagnostics. Both start from describe, the single table that pairs a kind with its name, its
 * sentence and whether the error's own text is appended, so they cannot disagree about which kinds
 * carry text. keyring_auth_error works the other way and strips the sentence prefix that message()
 * will add again.
 */
#include "auth/auth_error.h"

#include "auth/keyring.h"

namespace tavorin::auth {
namespace {

struct KindText {
  const char* name;
  const char* sentence;  // the whole sentence, or the prefix of the text
  bool carries_text;
};

// The switch has no default, so a compiler can warn when a new kind lacks an entry.
KindText describe(AuthErrorKind kind) {
  switch (kind) {
    case AuthErrorKind::kLoginInProgress: return {"LoginInProgress", "Authentication is already in progress.", false};
    case AuthErrorKind::kLoginCancelled:
      return {"LoginCancelled", "Sign-in was canceled. Try again when you're ready.", false};
    case AuthErrorKind::kTimeout: return {"Timeout", "The sign-in request timed out. Try signing in again.", false};
    case AuthErrorKind::kInvalidCallback: return {"InvalidCallback", "The sign-in callback was invalid.", false};
    case AuthErrorKind::kInvalidState:
      return {"InvalidState", "The sign-in callback did not match this device request.", false};
    case AuthErrorKind::kReLoginRequired: return {"ReLoginRequired", "Please sign in again.", false};
    case AuthErrorKind::kAccessTokenExpired: return {"AccessTokenExpired", "Access token expired.", false};
    case AuthErrorKind::kInvalidCredentials: return {"InvalidCredentials", "Email or password is incorrect.", false};
    case AuthErrorKind::kRateLimited:
      return {"RateLimited", "The auth server rate limited this request. Try again later.", false};
    case AuthErrorKind::kNetwork: return {"Network", "Network request failed: ", true};
    case AuthErrorKind::kKeyring: return {"Keyring", kKeyringErrorPrefix, true};
    case AuthErrorKind::kInvalidResponse:
      return {"InvalidResponse", "The auth server returned an invalid response: ", true};
    case AuthErrorKind::kMessage: return {"Message", "", true};
  }
  // Reached just for a value outside the enumerators; it is shown as a plain message.
  return {"Message", "", true};
}

}  // namespace

std::string AuthError::message() const {
  KindText d = describe(kind);
  // For a kind without text, anything stored in `text` is ignored here.
  return d.carries_text ? d.sentence + text : d.sentence;
}

std::string AuthError::debug_form() const {
  KindText d = describe(kind);
  // Writing the text as a JSON string adds the quotes and escapes any quotes inside it.
  return d.carries_text ? std::string(d.name) + "(" + dump_json(Json(sanitize_utf8(text))) + ")" : d.name;
}

AuthError keyring_auth_error(const std::string& sentence) {
  std::string_view prefix = kKeyringErrorPrefix;
  // The prefix counts only at position 0. Left in place, it would appear twice in message(); a
  // sentence without it is kept whole.
  if (sentence.rfind(prefix, 0) == 0) return {AuthErrorKind::kKeyring, sentence.substr(prefix.size())};
  return {AuthErrorKind::kKeyring, sentence};
}

}  // namespace tavorin::auth
