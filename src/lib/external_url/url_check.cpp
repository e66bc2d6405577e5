#include "lib/external_url/url_check.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <optional>

#include "common/libcurl.h"

namespace tavorin::lib {
namespace {

// Both run only on what the loaded library handed out.
struct UrlDeleter {
  void operator()(CURLU* u) const { load_libcurl()->curl_url_cleanup(u); }
};

std::string take(char* text) {
  std::string out = text ? text : "";
  load_libcurl()->curl_free(text);
  return out;
}

}  // namespace

// The scheme of an absolute URL ("ALPHA *(ALPHA / DIGIT / + / - / .)" before the
// first colon), lower-cased; nullopt for a relative reference.
std::optional<std::string> scheme_of(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\n\r\f");
  if (start == std::string::npos || !std::isalpha(static_cast<unsigned char>(text[start]))) return std::nullopt;
  for (size_t i = start; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':') {
      std::string scheme = text.substr(start, i - start);
      std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char ch) { return std::tolower(ch); });
      return scheme;
    }
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return std::nullopt;
}

Result<std::string> validate_http_url(const std::string& text, const std::string& label) {
  auto scheme = scheme_of(text);
  if (!scheme) return fail("Could not parse " + label + ": relative URL without a base");
  if (*scheme != "http" && *scheme != "https") {
    std::cerr << "[security] blocked non-http(s) " << label << ": " << text << "\n" << std::flush;
    return fail("Only http and https URLs are supported.");
  }
  const Result<Libcurl>& libcurl = load_libcurl();
  if (!libcurl) return fail("Could not parse " + label + ": " + libcurl.error());
  std::unique_ptr<CURLU, UrlDeleter> url(libcurl->curl_url());
  if (!url) return fail("Could not parse " + label + ": out of memory");
  CURLUcode rc = libcurl->curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0);
  if (rc == CURLUE_NO_HOST) return fail("URL host is required.");
  if (rc != CURLUE_OK) return fail("Could not parse " + label + ": " + libcurl->curl_url_strerror(rc));
  char* raw = nullptr;
  if (libcurl->curl_url_get(url.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK || take(raw).empty())
    return fail("URL host is required.");
  raw = nullptr;
  if (libcurl->curl_url_get(url.get(), CURLUPART_URL, &raw, 0) != CURLUE_OK)
    return fail("Could not parse " + label + ": malformed URL");
  return take(raw);
}

}  // namespace tavorin::lib
