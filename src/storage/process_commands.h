// relaunch_app and exit_app: the two commands that end the running process.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::storage {

inline constexpr const char* kRelaunchFailed = "Could not relaunch Tavorin: ";

// No args. Restarts the program with this process's arguments and never answers;
// when the restart cannot be made, answers "Could not relaunch Tavorin: " + the
// system's reason and the process keeps running.
Result<Json> relaunch_app(CommandCall& call);
// No args. Ends the event loop and the process with status 0; answers null when
// the request was taken (the answer may not reach the page before it closes).
Result<Json> exit_app(CommandCall& call);

}  // namespace tavorin::storage
