// Where a module the program ships beside itself is loaded from: a loadable
// library that is no part of the executable (opened on first use), found from
// the executable's own place, so a build folder and an installed tree both work.
#pragma once

#include <filesystem>

namespace tavorin {

// $`environment_variable` when set and not empty, else `file_name` beside the
// executable, else ../lib/tavorin/`file_name` relative to it.
std::filesystem::path bundled_module_path(const char* environment_variable, const char* file_name);

}  // namespace tavorin
