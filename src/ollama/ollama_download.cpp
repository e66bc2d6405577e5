/*
 * Streams an archive straight into an open descriptor, hashing and counting each piece before it
 * is written, and separately checks that a URL has the expected scheme, host and path. The
 * download does not run the URL check itself, so a caller that needs it must do so first. It
 * returns the SHA-256 digest without comparing it with anything; that decision also belongs to the
 * caller.
 */
#include "ollama/ollama_download.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/http_client.h"

namespace tavorin::ollama {
namespace {

// Lets every early return in the download release the hash context.
struct EvpDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Counts, hashes and writes each piece of the body as it arrives.
struct Sink {
  // Descriptor and hash context are borrowed: the sink neither closes nor frees them.
  int fd = -1;
  EVP_MD_CTX* hash = nullptr;
  uint64_t count = 0;
  // The client learns only that a piece was refused. These two strings keep the reason until the
  // transfer has returned.
  std::string refusal;
  std::string save_error;

  bool take(std::string_view piece) {
    // Compared by subtraction because `count + size` would wrap. With count at UINT64_MAX - 10, a
    // piece of 10 bytes still fits and one of 11 is refused.
    if (count > UINT64_MAX - piece.size()) {
      refusal = kDownloadOverflowed;
      return false;
    }
    count += piece.size();
    EVP_DigestUpdate(hash, piece.data(), piece.size());
    size_t written = 0;
    // write may take less than it was offered: if 10000 of 16384 bytes went out, the next round
    // offers the remaining 6384.
    while (written < piece.size()) {
      ssize_t w = write(fd, piece.data() + written, piece.size() - written);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // A return of 0 does not set errno, so "no space left" is reported in its place.
        save_error = std::strerror(w < 0 ? errno : ENOSPC);
        return false;
      }
      written += static_cast<size_t>(w);
    }
    return true;
  }
};

std::string hex(const unsigned char* bytes, unsigned int n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    // High half first: the byte 0xA7 becomes "a7", and 32 digest bytes become 64 characters.
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 0xF]);
  }
  return out;
}

}  // namespace

std::string url_host(const std::string& url) {
  auto parsed = http::Url::parse(url);
  return parsed ? parsed->host() : "";
}

Status check_ollama_download_url(const std::string& url, const std::string& expected_host,
                                 std::string_view path_prefix) {
  auto parsed = http::Url::parse(url);
  if (!parsed) return fail("Invalid Ollama download URL: " + parsed.error());
  if (parsed->scheme() != "https") return fail("Ollama downloads must use HTTPS.");
  // The parsed host is lower case, so the expected one is lowered too. The message keeps the
  // caller's spelling.
  std::string expected = expected_host;
  for (char& c : expected)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (parsed->host() != expected) return fail("Ollama downloads must come from " + expected_host + ".");
  // The prefix must match from the first character, including its closing slash: "/downloads/x"
  // does not pass for "/download/".
  if (parsed->path().rfind(path_prefix, 0) != 0) return fail("Ollama download URL path is not allowed.");
  return ok_status();
}

// After a failure the descriptor may already hold part of the body. Nothing is truncated or closed
// here, so the caller must discard it.
DownloadOutcome download_to_fd(const DownloadRequest& request, int fd) {
  DownloadOutcome outcome;
  http::Client client;
  std::unique_ptr<EVP_MD_CTX, EvpDeleter> hash(EVP_MD_CTX_new());
  if (!client.ready()) {
    outcome.failure = "Could not create download client: " + client.setup_failure();
    return outcome;
  }
  if (!hash || EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) != 1) {
    outcome.failure = "Could not create download client: libcurl or OpenSSL could not make a handle";
    return outcome;
  }
  auto url = http::Url::parse(request.url);
  if (!url) {
    outcome.failure = "Download failed: " + url.error();
    return outcome;
  }
  http::Request r;
  r.url = std::move(url).value();
  // The download host hands out addresses of its storage; the digest, not the
  // host, is what authenticates the bytes.
  r.max_redirects = 5;
  r.ca_bundle = request.ca_bundle;
  r.limits.connect = std::chrono::milliseconds(0);
  r.limits.total = request.time_limit;
  r.max_body_bytes = request.max_bytes;
  Sink sink;
  sink.fd = fd;
  sink.hash = hash.get();
  http::Outcome got = client.stream(r, [&sink](std::string_view piece) { return sink.take(piece); });

  using Kind = http::Outcome::Kind;
  // The sink's own reasons come before the client's outcome: a refused piece looks like a mere
  // stop there and would end in the general "Download failed" sentence.
  if (!sink.save_error.empty()) {
    outcome.save_error = sink.save_error;
    outcome.failure = "Could not save the download: " + sink.save_error;
    return outcome;
  }
  if (!sink.refusal.empty()) {
    outcome.failure = sink.refusal;
    return outcome;
  }
  switch (got.kind) {
    case Kind::kCompleted: break;
    case Kind::kTooLarge:
      // Tells a length announced as too large from a body that passed the limit while being read.
      outcome.failure = got.declared_too_large ? kDownloadTooLarge : kDownloadExceeded;
      return outcome;
    case Kind::kBadStatus:
      outcome.failure = "Download failed with status " + http::status_with_reason(got.status);
      return outcome;
    case Kind::kBroken: outcome.failure = "Could not read download: " + got.cause; return outcome;
    case Kind::kStopped:
    case Kind::kInvalid:
    case Kind::kUnreachable: outcome.failure = "Download failed: " + got.cause; return outcome;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_len = 0;
  // Reached only after a complete body, so a digest is never given for a partial file.
  EVP_DigestFinal_ex(hash.get(), digest, &digest_len);
  outcome.ok = true;
  outcome.bytes = sink.count;
  outcome.sha256_hex = hex(digest, digest_len);
  return outcome;
}

}  // namespace tavorin::ollama
