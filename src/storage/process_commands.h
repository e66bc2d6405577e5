// relaunch_app and exit_app: the two commands that end the running process.
#pragma once

#include "common/json.h"
#include "common/result.h"
#include "lib/command.h"

namespace tavorin::storage {

// No args. Restarts the program with this process's arguments; never answers.
Result<Json> relaunch_app(lib::CommandCall& call);
// No args. Ends the event loop and the process with status 0; answers null when
// the request was taken (the answer may not reach the page before it closes).
Result<Json> exit_app(lib::CommandCall& call);

}  // namespace tavorin::storage
