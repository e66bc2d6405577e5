#include "ollama/ollama_download.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "ollama/endpoint_guard.h"
#include "ollama/ollama_http.h"

namespace tavorin::ollama {
namespace {

struct EvpDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

struct Download {
  int fd = -1;
  uint64_t max_bytes = 0;
  long status = 0;
  bool headers_done = false;
  std::optional<uint64_t> declared_length;
  std::string refusal;     // a limit sentence, set by a callback that stopped the transfer
  std::string save_error;  // a write error
  bool bad_status = false;
  uint64_t count = 0;
  EVP_MD_CTX* hash = nullptr;
};

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Download*>(user);
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    auto space = line.find(' ');
    d->status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
    d->declared_length.reset();
    d->headers_done = false;
    return size * count;
  }
  std::string lowered = lower_ascii(line);
  if (lowered.rfind("content-length:", 0) == 0) {
    std::string value = lowered.substr(15);
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(value.c_str(), &end, 10);
    if (errno == 0 && end != value.c_str()) d->declared_length = n;
    else if (errno == ERANGE) d->declared_length = UINT64_MAX;
    return size * count;
  }
  if (line == "\r\n" || line == "\n") {
    if (d->status < 200) return size * count;  // an interim response
    d->headers_done = true;
    if (d->status >= 300 && d->status <= 399) return size * count;  // a redirect is followed
    if (d->status > 299) {
      d->bad_status = true;
      return 0;
    }
    if (d->declared_length && *d->declared_length > d->max_bytes) {
      d->refusal = kDownloadTooLarge;
      return 0;
    }
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Download*>(user);
  size_t n = size * count;
  if (d->status < 200 || d->status > 299) return n;  // a redirect's own body
  if (d->count > UINT64_MAX - n) {
    d->refusal = kDownloadOverflowed;
    return 0;
  }
  if (d->count + n > d->max_bytes) {
    d->refusal = kDownloadExceeded;
    return 0;
  }
  d->count += n;
  EVP_DigestUpdate(d->hash, data, n);
  size_t written = 0;
  while (written < n) {
    ssize_t w = write(d->fd, data + written, n - written);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      d->save_error = std::strerror(w < 0 ? errno : ENOSPC);
      return 0;
    }
    written += static_cast<size_t>(w);
  }
  return n;
}

std::string curl_error(CURLcode rc, const char* errbuf) {
  std::string text = errbuf && *errbuf ? errbuf : curl_easy_strerror(rc);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string hex(const unsigned char* bytes, unsigned int n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 0xF]);
  }
  return out;
}

}  // namespace

std::string url_host(const std::string& url) {
  ensure_curl_ready();
  CurlUrl parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return "";
  char* host = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) return "";
  std::string out = lower_ascii(host);
  curl_free(host);
  return out;
}

Status check_ollama_download_url(const std::string& url, const std::string& expected_host) {
  ensure_curl_ready();
  CurlUrl parsed(curl_url());
  if (!parsed) return fail("Invalid Ollama download URL: out of memory");
  CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return fail(std::string("Invalid Ollama download URL: ") + curl_url_strerror(rc));
  auto part = [&](CURLUPart which) {
    char* value = nullptr;
    std::string out;
    if (curl_url_get(parsed.get(), which, &value, 0) == CURLUE_OK && value) {
      out = value;
      curl_free(value);
    }
    return out;
  };
  if (lower_ascii(part(CURLUPART_SCHEME)) != "https") return fail("Ollama downloads must use HTTPS.");
  if (lower_ascii(part(CURLUPART_HOST)) != lower_ascii(expected_host))
    return fail("Ollama downloads must come from " + expected_host + ".");
  if (part(CURLUPART_PATH).rfind("/download/", 0) != 0) return fail("Ollama download URL path is not allowed.");
  return ok_status();
}

DownloadOutcome download_to_fd(const DownloadRequest& request, int fd) {
  DownloadOutcome outcome;
  ensure_curl_ready();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  std::unique_ptr<EVP_MD_CTX, EvpDeleter> hash(EVP_MD_CTX_new());
  if (!curl || !hash || EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) != 1) {
    outcome.failure = "Could not create download client: libcurl or OpenSSL could not make a handle";
    return outcome;
  }
  Download d;
  d.fd = fd;
  d.max_bytes = request.max_bytes;
  d.hash = hash.get();
  char errbuf[CURL_ERROR_SIZE] = {0};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.time_limit.count()));
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &d);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &d);
  if (!request.ca_bundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_bundle.c_str());

  CURLcode rc = curl_easy_perform(h);
  if (!d.save_error.empty()) {
    outcome.save_error = d.save_error;
    outcome.failure = "Could not save the download: " + d.save_error;
    return outcome;
  }
  if (!d.refusal.empty()) {
    outcome.failure = d.refusal;
    return outcome;
  }
  long status = d.status;
  if (rc == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (d.bad_status || (rc == CURLE_OK && (status < 200 || status > 299))) {
    outcome.failure = "Download failed with status " + status_with_reason(status);
    return outcome;
  }
  if (rc != CURLE_OK) {
    bool body_started = d.headers_done && d.status >= 200 && d.status <= 299;
    outcome.failure = (body_started ? "Could not read download: " : "Download failed: ") + curl_error(rc, errbuf);
    return outcome;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_len = 0;
  EVP_DigestFinal_ex(hash.get(), digest, &digest_len);
  outcome.ok = true;
  outcome.bytes = d.count;
  outcome.sha256_hex = hex(digest, digest_len);
  return outcome;
}

}  // namespace tavorin::ollama
