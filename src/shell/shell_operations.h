// The shell's own operations that the window may call ("plugin:<family>|<op>"):
// window actions and queries, events, the application's identity, paths and the
// links present at launch. Every other operation is refused with
// "Command <operation> not allowed by ACL" before anything runs. The page may
// emit events of its own, never those the core alone raises (deep links and the
// account events).
#pragma once

#include <string>
#include <string_view>

#include "common/app.h"
#include "common/json.h"
#include "common/result.h"
#include "shell/window_host.h"

namespace tavorin::shell {

std::string not_allowed_by_acl(std::string_view operation);
// The refusal of a page's emit of an event that only the core raises.
std::string core_only_event(std::string_view event);

// Main thread only.
Result<Json> run_shell_operation(App& app, WindowHost& host, std::string_view operation, const Json& args);

}  // namespace tavorin::shell
