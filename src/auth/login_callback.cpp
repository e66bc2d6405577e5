#include "auth/login_callback.h"

#include <optional>

#include "common/deep_links.h"
#include "common/http_url.h"
#include "common/utf8.h"

namespace tavorin::auth {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding: "+" is a blank, "%XX" its byte, a "%" without two hex digits
// stays as it is; bytes that are not UTF-8 become U+FFFD.
std::string form_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  return sanitize_utf8(bytes);
}

// The host as written: the parser folds its case, and the link's host is
// compared case-sensitively.
std::string_view raw_authority(std::string_view text) {
  size_t start = text.find("://");
  if (start == std::string_view::npos) return {};
  start += 3;
  size_t end = text.find_first_of("/?#", start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

AuthError invalid_callback() { return auth_error(AuthErrorKind::kInvalidCallback); }

}  // namespace

AuthResult<LoginCallback> parse_callback_query(std::string_view query) {
  std::optional<std::string> code;
  std::optional<std::string> state;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view piece = query.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    size_t equals = piece.find('=');
    std::string name = form_decode(piece.substr(0, equals));
    std::string value = equals == std::string_view::npos ? std::string() : form_decode(piece.substr(equals + 1));
    if (name == "code") code = std::move(value);
    if (name == "state") state = std::move(value);
  }
  if (!code || !state || code->empty() || state->empty()) return invalid_callback();
  return LoginCallback{std::move(*code), std::move(*state)};
}

AuthResult<LoginCallback> parse_callback_url(std::string_view text) {
  // The query is cut from the text itself (the URL parser would re-encode it),
  // after the parser has vouched for the address as a whole.
  auto url = http::Url::parse(text);
  if (!url) return invalid_callback();
  bool loopback = url->scheme() == "http" && url->host() == "127.0.0.1" && url->path() == kCallbackPath;
  bool deep_link = url->scheme() == kDeepLinkScheme && raw_authority(text) == "callback";
  if (!loopback && !deep_link) return invalid_callback();
  std::string_view rest = text.substr(0, text.find('#'));
  size_t question = rest.find('?');
  if (question == std::string_view::npos) return invalid_callback();
  return parse_callback_query(rest.substr(question + 1));
}

}  // namespace tavorin::auth
