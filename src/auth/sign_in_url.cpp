/*
 * Builds the address a browser sign-in opens: the mode picks the page, the client turns it into a
 * full URL, and the query is appended as text in a fixed order, with caller-supplied values passed
 * through form_encode.
 */
#include "auth/sign_in_url.h"

#include "auth/pkce.h"

namespace tavorin::auth {

std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The unsigned type keeps bytes from 0x80 up positive, so both halves index kHex within 0 to 15:
  // 0xC3 gives 12 and 3, written "%C3".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

AuthResult<std::string> build_sign_in_url(const AccountClient& client, SignInMode mode, std::string_view challenge,
                                          std::string_view state, const std::optional<std::string>& redirect_uri) {
  const char* page = mode == SignInMode::kGoogleLogin ? "auth/login/google"
                     : mode == SignInMode::kSignup    ? "signup"
                                                      : "login";
  TAVORIN_AUTH_TRY(http::Url url, client.web_page_url(page));
  std::string text = url.text();
  // The "?" is added unconditionally, so the page address must not already carry a query.
  text += "?desktop=true&code_challenge=" + form_encode(challenge);
  text += std::string("&code_challenge_method=") + kChallengeMethod;
  text += "&state=" + form_encode(state);
  if (redirect_uri) text += "&redirect_uri=" + form_encode(*redirect_uri);
  if (mode == SignInMode::kGoogleLogin) text += "&next=" + form_encode("/dashboard");
  return text;
}

}  // namespace tavorin::auth
