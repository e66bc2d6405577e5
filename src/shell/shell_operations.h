// The shell's own operations that the window may call ("plugin:<family>|<op>"):
// window actions and queries, events, the application's identity, paths and the
// links present at launch. Every other operation is refused with
// "Command <operation> not allowed by ACL" before anything runs.
#pragma once

#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "common/app.h"
#include "shell/window_host.h"

namespace tavorin::shell {

std::string not_allowed_by_acl(std::string_view operation);

// Main thread only.
Result<Json> run_shell_operation(App& app, WindowHost& host, std::string_view operation, const Json& args);

}  // namespace tavorin::shell
