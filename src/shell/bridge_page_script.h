// The page's half of the bridge (bridge_page.js), built into the program.
#pragma once

#include <string_view>

namespace tavorin::shell {

extern const std::string_view kBridgePageScript;

}  // namespace tavorin::shell
