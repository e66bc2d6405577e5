// Replacing the installed executable with a verified release in one step: the
// new bytes go to a temporary file beside it, are flushed to disk, take the
// old file's permissions and are renamed over it, so a crash leaves either the
// old program or the new one, never a half-written file.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace tavorin::lib {

// Errors: "Could not install the update: " + the failed step and its cause.
Status replace_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tavorin::lib
