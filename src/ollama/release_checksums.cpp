/*
 * Finds one file's digest in a checksum list and downloads such a list. The two functions share no
 * state: the text that the fetch returns can be handed to the lookup, which reads it line by line
 * and takes the first matching name.
 */
#include "ollama/release_checksums.h"

#include "common/http_client.h"

namespace tavorin::ollama {
namespace {

bool is_hex_digest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::optional<std::string> listed_sha256(std::string_view list, std::string_view file_name) {
  while (!list.empty()) {
    size_t lf = list.find('\n');
    std::string_view line = list.substr(0, lf);
    list = lf == std::string_view::npos ? std::string_view() : list.substr(lf + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    size_t gap = line.find_first_of(" \t");
    // A line that begins with a blank has an empty first field, so it is skipped like other
    // malformed lines.
    if (gap == std::string_view::npos || !is_hex_digest(line.substr(0, gap))) continue;
    std::string_view name = line.substr(gap);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    if (!name.empty() && name.front() == '*') name.remove_prefix(1);
    // Only the part after the last slash is compared, so "dist/a.zst" and "./a.zst" both match
    // "a.zst".
    size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (name == file_name) return lower_ascii(line.substr(0, gap));
  }
  return std::nullopt;
}

Result<std::string> fetch_checksum_list(const std::string& url, const std::string& ca_bundle) {
  TAVORIN_TRY(http::Url parsed, http::Url::parse(url));
  http::Request request;
  request.url = std::move(parsed);
  request.ca_bundle = ca_bundle;
  // Bounds the fetch to five redirects, 1 MiB of body and 60 seconds overall.
  request.max_redirects = 5;
  request.max_body_bytes = kMaxChecksumListBytes;
  request.limits.total = std::chrono::seconds(60);
  http::Client client;
  http::Outcome got = client.send(request);
  if (!got.completed()) return fail(got.cause);
  if (!http::is_success(got.status)) return fail("HTTP " + http::status_with_reason(got.status));
  return std::move(got.body);
}

}  // namespace tavorin::ollama
