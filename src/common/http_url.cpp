/*
 * Wraps libcurl's URL handle as a value: a Url owns one handle or none, and null is the empty
 * state. Handles come from parse or from duplicating another Url, so libcurl is loaded whenever
 * one exists, and the other members use its table without checking for a load failure.
 */
#include "common/http_url.h"

#include <cstdlib>

#include "common/libcurl.h"

namespace tavorin::http {
namespace {

CURLU* as_curlu(void* handle) { return static_cast<CURLU*>(handle); }

// Only for a Url that holds a handle, which was made through the loaded library.
const Libcurl& loaded() { return *load_libcurl(); }

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

Url::Url() = default;
Url::~Url() {
  if (handle_) loaded().curl_url_cleanup(as_curlu(handle_));
}
// A failed duplication leaves the new Url empty instead of throwing, which is why with_path and
// resolve test their copy before using it.
Url::Url(const Url& other) : handle_(other.handle_ ? loaded().curl_url_dup(as_curlu(other.handle_)) : nullptr) {}
Url& Url::operator=(const Url& other) {
  // Duplicates first and then moves, so the move assignment releases the old handle.
  if (this != &other) *this = Url(other);
  return *this;
}
Url::Url(Url&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
Url& Url::operator=(Url&& other) noexcept {
  if (this != &other) {
    if (handle_) loaded().curl_url_cleanup(as_curlu(handle_));
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Result<Url> Url::parse(std::string_view text) {
  const Result<Libcurl>& libcurl = load_libcurl();
  if (!libcurl) return libcurl.take_error();
  // The Url owns the handle from here on, so each failure return below frees it.
  Url url(libcurl->curl_url());
  if (url.empty()) return fail("out of memory");
  std::string owned(text);
  CURLUcode rc = libcurl->curl_url_set(as_curlu(url.handle_), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc == CURLUE_NO_HOST) return fail(std::string(kUrlWithoutHost));
  if (rc != CURLUE_OK) return fail(libcurl->curl_url_strerror(rc));
  return url;
}

std::string Url::part(int which, unsigned flags) const {
  if (!handle_) return "";
  char* value = nullptr;
  std::string out;
  const Libcurl& libcurl = loaded();
  // A part that is absent or cannot be read gives the empty string, the same answer as an empty
  // Url. The text belongs to libcurl, so it is copied and then released with curl_free.
  if (libcurl.curl_url_get(as_curlu(handle_), static_cast<CURLUPart>(which), &value, flags) == CURLUE_OK && value)
    out = value;
  if (value) libcurl.curl_free(value);
  return out;
}

std::string Url::text() const { return part(CURLUPART_URL); }
std::string Url::scheme() const { return lower_ascii(part(CURLUPART_SCHEME)); }
std::string Url::host() const { return lower_ascii(part(CURLUPART_HOST)); }
std::string Url::path() const { return part(CURLUPART_PATH); }

long Url::port() const {
  // With no port written, an https URL gives 443; a scheme without a known default gives empty
  // text and so 0.
  std::string text = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

Result<Url> Url::with_path(std::string_view path) const {
  if (!handle_) return fail("no URL");
  Url copy(*this);
  if (copy.empty()) return fail("out of memory");
  std::string owned(path);
  CURLUcode rc = loaded().curl_url_set(as_curlu(copy.handle_), CURLUPART_PATH, owned.c_str(), 0);
  if (rc != CURLUE_OK) return fail(loaded().curl_url_strerror(rc));
  return copy;
}

Result<Url> Url::resolve(std::string_view relative) const {
  if (!handle_) return fail("no URL");
  Url copy(*this);
  if (copy.empty()) return fail("out of memory");
  std::string owned(relative);
  // Setting a full URL on a handle that already holds one makes libcurl join a relative reference
  // to it, so this works on the copy and leaves this Url unchanged.
  CURLUcode rc = loaded().curl_url_set(as_curlu(copy.handle_), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc == CURLUE_NO_HOST) return fail(std::string(kUrlWithoutHost));
  if (rc != CURLUE_OK) return fail(loaded().curl_url_strerror(rc));
  return copy;
}

}  // namespace tavorin::http
