// A parsed absolute URL, held in libcurl's own parsed form.
//
// Checks read the parts of the same value the HTTP client later sends, so a
// check and a request can never read one text two ways (backslashes, "@",
// percent-encoding). Copies are deep. An empty Url (default-constructed) names
// nothing; a request with one fails before it starts.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin::http {

// The parse failure for a URL without a host ("http://", "http:///x").
inline constexpr std::string_view kUrlWithoutHost = "the URL has no host";

class Url {
 public:
  Url();
  ~Url();
  Url(const Url& other);
  Url& operator=(const Url& other);
  Url(Url&& other) noexcept;
  Url& operator=(Url&& other) noexcept;

  // Any scheme is accepted here; what a request may use is its own setting.
  // Failures: kUrlWithoutHost, the parser's text ("Malformed input to a URL
  // function"), or why libcurl could not be loaded.
  static Result<Url> parse(std::string_view text);

  bool empty() const { return handle_ == nullptr; }
  std::string text() const;    // the whole URL as it will be sent
  std::string scheme() const;  // lower case
  std::string host() const;    // lower case, IPv6 in brackets
  long port() const;           // the scheme's default port when none is written
  std::string path() const;    // "/" at least

  // The same URL with its path replaced by `path` (query and fragment kept).
  Result<Url> with_path(std::string_view path) const;

  // A reference, absolute or relative to this URL, resolved against it by the
  // URL standard's joining rules (a Location header; "auth/refresh" under
  // ".../v1/" is ".../v1/auth/refresh"). Failures: the parser's text.
  Result<Url> resolve(std::string_view reference) const;

  // The libcurl handle (CURLU*) for the client; nullptr when empty.
  void* native() const { return handle_; }

 private:
  explicit Url(void* handle) : handle_(handle) {}
  std::string part(int which, unsigned flags = 0) const;
  void* handle_ = nullptr;
};

}  // namespace tavorin::http
