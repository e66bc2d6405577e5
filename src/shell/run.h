// The window program's start-up: single-instance check, extensions and storage,
// the window with the embedded front end, the setup hook, then the event loop.
#pragma once

namespace tavorin::shell {

int run(int argc, char** argv);

}  // namespace tavorin::shell
