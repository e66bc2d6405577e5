// The release artifact is a gzip-compressed tar archive holding the new
// executable, named "tavorin", at its top level or in one folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin::lib {

inline constexpr const char* kReleaseExecutableName = "tavorin";

// Hands the executable's bytes to `write` piece by piece as they are unpacked,
// so the program is never held in memory whole; a failed write ends the
// reading with its error. Errors: "Could not install the update: " + the cause
// (an archive that does not read, no regular file "tavorin", an empty one, one
// above the cap).
Status write_executable_from_release_archive(std::string_view archive, uint64_t max_bytes,
                                             const std::function<Status(std::string_view)>& write);

}  // namespace tavorin::lib
