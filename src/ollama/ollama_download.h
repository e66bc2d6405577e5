// Fetching one release archive over HTTPS into a file the caller opened, counting
// and hashing every byte on the way so nothing is held in memory and the digest
// is of exactly the bytes on disk.
//
// Redirects are followed only to https (the download host hands out addresses of
// its storage); the digest, not the host, is what authenticates the bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin::ollama {

inline constexpr uint64_t kMaxDownloadBytes = 1500000000;

inline constexpr std::string_view kDownloadTooLarge = "Ollama download is larger than the allowed limit.";
inline constexpr std::string_view kDownloadExceeded = "Ollama download exceeded the allowed limit.";
inline constexpr std::string_view kDownloadOverflowed = "Ollama download size overflowed.";

struct DownloadRequest {
  std::string url;
  std::string ca_bundle;  // empty: the system's trust store
  uint64_t max_bytes = kMaxDownloadBytes;
  std::chrono::milliseconds time_limit{300000};
};

struct DownloadOutcome {
  bool ok = false;
  // When not ok: the message ("Download failed: {e}", "Download failed with
  // status {status}", the limit sentences, "Could not read download: {e}").
  std::string failure;
  // When writing the file failed: the system's text (the caller's own sentence).
  std::string save_error;
  uint64_t bytes = 0;
  std::string sha256_hex;
};

// Downloads `request.url` into `fd` (from its current offset). A declared
// length above `max_bytes` is refused before any body byte is read.
DownloadOutcome download_to_fd(const DownloadRequest& request, int fd);

// Checks that `url` is https, on exactly `expected_host`, below `path_prefix`.
// Sentences: "Invalid Ollama download URL: {e}", "Ollama downloads must use
// HTTPS.", "Ollama downloads must come from {host}.", "Ollama download URL path
// is not allowed.".
Status check_ollama_download_url(const std::string& url, const std::string& expected_host,
                                 std::string_view path_prefix = "/download/");

// The lower-case host of an absolute URL, or empty when it has none.
std::string url_host(const std::string& url);

}  // namespace tavorin::ollama
