// The SHA-256 digests an Ollama release publishes beside its archives, in its
// checksum list ("sha256sum.txt", the `sha256sum` tool's output format).
//
// The list is fetched over HTTPS with the certificate checked; it is what
// authenticates an archive when the build pins no digest of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin::ollama {

inline constexpr std::string_view kChecksumListName = "sha256sum.txt";
inline constexpr uint64_t kMaxChecksumListBytes = uint64_t{1} << 20;

// The lower-case digest listed for `file_name`, or nullopt. Lines are
// "<64 hex digits> <space or *><name>"; a name may carry a leading "./" or
// folder ("dist/ollama-linux-amd64.tar.zst"); malformed lines are skipped.
std::optional<std::string> listed_sha256(std::string_view list, std::string_view file_name);

// GETs the list at `url` (https only, certificate checked against `ca_bundle`
// or the system's store, redirects to https followed). Fails with the cause:
// the client's text, or "HTTP {status}" for a status outside 2xx.
Result<std::string> fetch_checksum_list(const std::string& url, const std::string& ca_bundle);

}  // namespace tavorin::ollama
