// The release artifact is a gzip-compressed tar archive holding the new
// executable, named "tavorin", at its top level or in one folder.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin::lib {

inline constexpr const char* kReleaseExecutableName = "tavorin";

// The executable's bytes. Errors: "Could not install the update: " + the cause
// (an archive that does not read, no regular file "tavorin", one above the cap).
Result<std::string> executable_from_release_archive(std::string_view archive, uint64_t max_bytes);

}  // namespace tavorin::lib
