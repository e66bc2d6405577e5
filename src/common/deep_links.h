// Deep links of the `tavorin` scheme: a launch whose command line is exactly the
// program path and one link of that scheme carries that link; any other command
// line carries none.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavorin {

inline constexpr const char* kDeepLinkScheme = "tavorin";
inline constexpr const char* kDeepLinkEvent = "deep-link://new-url";

std::optional<std::string> deep_link_from_argv(const std::vector<std::string>& argv);

}  // namespace tavorin
