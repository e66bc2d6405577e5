// The release manifest the update endpoint answers, and the choice of the
// release for this program: the entry of its target key, offered only when
// its version is greater than the running one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib {

inline constexpr const char* kUpdaterTarget = "linux-x86_64";

struct ReleaseOffer {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;  // the .minisig text, decoded from the manifest's base64
  // The artifact's size in bytes when the entry names it ("length"); the
  // download is cut off beyond it.
  std::optional<uint64_t> length;
};

// Compares two semantic versions ("1.2.3", pre-release after "-", build
// metadata after "+" ignored); answers <0, 0 or >0, or nullopt when either
// does not parse.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

// The offer for `target` when the manifest's version is above `running`,
// nullopt when it is not. Errors: "Could not fetch a valid release JSON from
// the remote" (no object, no or bad version), "invalid value for `pub_date`: "
// + the cause, "the platform `<key>` was not found on the response `platforms`
// object", and those of a missing url or signature or of a "length" that is no
// positive whole number.
Result<std::optional<ReleaseOffer>> select_release(std::string_view manifest_body, std::string_view running,
                                                   std::string_view target = kUpdaterTarget);

}  // namespace tavorin::lib
