#include "ollama/endpoint_guard.h"

#include <cstdint>
#include <cstdlib>


namespace tavorin::ollama {
namespace {

// Byte classes that do not depend on the process locale (the window sets one).
bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || (c >= '0' && c <= '9'); }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_unicode_space(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// Length of the UTF-8 sequence starting at s[i] and its code point; an invalid
// byte counts as one byte that is not white space.
size_t decode_at(std::string_view s, size_t i, uint32_t& cp) {
  auto b = static_cast<unsigned char>(s[i]);
  size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    cp = 0xFFFFFFFF;
    return 1;
  }
  cp = len == 1 ? b : b & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      cp = 0xFFFFFFFF;
      return 1;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  return len;
}

// Start of the code point that ends at s[end - 1].
size_t start_of_last(std::string_view s, size_t end) {
  size_t i = end - 1;
  size_t steps = 0;
  while (i > 0 && steps < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
    --i;
    ++steps;
  }
  return i;
}

std::string lower(std::string s) {
  for (char& c : s) c = ascii_lower(c);
  return s;
}

// An RFC 3986 scheme ("ALPHA *( ALPHA / DIGIT / + / - / . )" and ":"), or empty.
std::string leading_scheme(std::string_view text) {
  if (text.empty() || !is_ascii_alpha(text[0])) return "";
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == ':') {
      return lower(std::string(text.substr(0, i)));
    }
    if (!is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return "";
  }
  return "";
}

}  // namespace

std::string trim_unicode_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    uint32_t cp;
    size_t len = decode_at(text, begin, cp);
    if (!is_unicode_space(cp)) break;
    begin += len;
  }
  size_t end = text.size();
  while (end > begin) {
    size_t start = start_of_last(text, end);
    uint32_t cp;
    size_t len = decode_at(text, start, cp);
    if (start + len != end || !is_unicode_space(cp)) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

OllamaBase::OllamaBase(std::string text, http::Url parsed, std::string host, long port)
    : text_(std::move(text)), parsed_(std::move(parsed)), host_(std::move(host)), port_(port) {}

http::Url OllamaBase::request_url(std::string_view path) const {
  std::string joined = parsed_.path();
  while (!joined.empty() && joined.back() == '/') joined.pop_back();
  joined.append(path);
  auto url = parsed_.with_path(joined);
  return url ? std::move(url).value() : http::Url();
}

Result<OllamaBase> normalize_ollama_base_url(std::string_view input) {
  std::string text = trim_unicode_space(input);
  while (!text.empty() && text.back() == '/') text.pop_back();
  if (text.empty()) text = kDefaultOllamaBaseUrl;

  // A text without a scheme is a relative reference, which has no meaning
  // without a base; one with another scheme is refused for its scheme, before
  // the HTTP parser (which knows only its own schemes) would call it malformed.
  std::string scheme = leading_scheme(text);
  if (scheme.empty()) return fail(std::string(kInvalidBaseUrlPrefix) + "relative URL without a base");
  if (scheme != "http") return fail(std::string(kBaseUrlNotHttp));

  auto parsed = http::Url::parse(text);
  if (!parsed && parsed.error() == http::kUrlWithoutHost) return fail(std::string(kBaseUrlNoHost));
  if (!parsed) return fail(std::string(kInvalidBaseUrlPrefix) + parsed.error());
  if (parsed->scheme() != "http") return fail(std::string(kBaseUrlNotHttp));
  std::string host = parsed->host();
  if (host.empty()) return fail(std::string(kBaseUrlNoHost));
  if (host != "127.0.0.1" && host != "localhost" && host != "[::1]") return fail(std::string(kBaseUrlNotLocal));
  long port = parsed->port();
  return OllamaBase(std::move(text), std::move(parsed).value(), std::move(host), port == 0 ? 80 : port);
}
Result<std::string> check_ollama_api_path(std::string_view input) {
  std::string path = trim_unicode_space(input);
  if (path.rfind("/api/", 0) != 0) return fail(std::string(kApiPathPrefixRequired));
  if (path.find("..") != std::string::npos) return fail(std::string(kApiPathNotAllowed));
  for (char c : path) {
    if (!is_ascii_alnum(c) && c != '_' && c != '-' && c != '/') return fail(std::string(kApiPathNotAllowed));
  }
  return path;
}

}  // namespace tavorin::ollama
