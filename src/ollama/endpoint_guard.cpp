#include "ollama/endpoint_guard.h"

#include <cstdint>
#include <cstdlib>

#include "common/ascii.h"
#include "common/unicode_space.h"

namespace tavorin::ollama {
namespace {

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
  std::string text = std::string(trim_unicode_space(input));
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
  std::string path = std::string(trim_unicode_space(input));
  if (path.rfind("/api/", 0) != 0) return fail(std::string(kApiPathPrefixRequired));
  if (path.find("..") != std::string::npos) return fail(std::string(kApiPathNotAllowed));
  for (char c : path) {
    if (!is_ascii_alnum(c) && c != '_' && c != '-' && c != '/') return fail(std::string(kApiPathNotAllowed));
  }
  return path;
}

}  // namespace tavorin::ollama
