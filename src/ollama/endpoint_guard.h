// The guard in front of every request to the local Ollama server: the base URL
// must name this machine over plain HTTP, and a forwarded API path must stay
// below "/api/".
//
// The base URL is parsed exactly once. The parsed handle that passed the check is
// the one the HTTP client sends, so the check and the request can never read the
// text differently (backslash, "@" and percent tricks included).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/http_url.h"
#include "common/result.h"

namespace tavorin::ollama {

inline constexpr std::string_view kDefaultOllamaBaseUrl = "http://127.0.0.1:11434";

inline constexpr std::string_view kInvalidBaseUrlPrefix = "Invalid Ollama base URL: ";
inline constexpr std::string_view kBaseUrlNotHttp = "Ollama base URL must use HTTP.";
inline constexpr std::string_view kBaseUrlNoHost = "Ollama base URL must include a host.";
inline constexpr std::string_view kBaseUrlNotLocal = "Ollama base URL must point to localhost.";
inline constexpr std::string_view kApiPathPrefixRequired = "Ollama API path must start with /api/.";
inline constexpr std::string_view kApiPathNotAllowed = "Ollama API path is not allowed.";

// A base URL that passed the guard: the text (as the user wrote it, trimmed) for
// messages, and the parsed form the requests are built from.
class OllamaBase {
 public:
  OllamaBase(std::string text, http::Url parsed, std::string host, long port);

  const std::string& text() const { return text_; }
  const std::string& host() const { return host_; }
  long port() const { return port_; }
  // A fresh parsed URL for base + path (path already checked). Empty only when
  // memory runs out.
  http::Url request_url(std::string_view path) const;

 private:
  std::string text_;
  http::Url parsed_;
  std::string host_;  // lower-case, IPv6 in brackets
  long port_;
};

// Trims (Unicode white space), drops trailing "/", falls back to the default for
// an empty text, then requires scheme http and a loopback host ("127.0.0.1",
// "localhost", "[::1]"). Answers the base or one of the sentences above.
Result<OllamaBase> normalize_ollama_base_url(std::string_view text);

// Trims, then requires "/api/" followed only by letters, digits, "_", "-" and "/",
// with no ".." anywhere. Answers the trimmed path.
Result<std::string> check_ollama_api_path(std::string_view path);

}  // namespace tavorin::ollama
