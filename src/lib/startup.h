// The start-up steps shared by the window program and the headless runner.
//
// Fatal start-up errors write their message to standard error and end the
// process with status 101.
#pragma once

#include <string>

#include "common/app.h"
#include "common/result.h"

namespace tavorin::lib {

inline constexpr int kFatalStartupStatus = 101;

[[noreturn]] void exit_with_startup_error(const std::string& message);

// Checks the command table, registers sqlite-vec and the connection defaults,
// then resolves the storage locations; any failure ends the process.
void prepare_process_or_exit();

// Migrates the workspace database, then the files database.
Status run_startup_migrations(const std::string& workspace_db_path, const std::string& files_db_path);

// The setup hook after the window exists: storage locations, migrations, account.
Status setup_app(App& app);

// The setup hook's two halves, for a start-up that settles the databases while
// the window is built. The storage half refreshes and checks the storage
// locations, migrates both databases and sweeps stale recording copies from the
// temporary folder; it touches no application state, so it
// may run on any thread. The account half follows it on the main thread, and
// only after it has succeeded.
Status setup_storage();
Status setup_account(App& app);

// Ends the process at once with `status`, without running destructors: the
// program has no shutdown steps of its own, and a worker still waiting on the
// network must not hold the exit.
[[noreturn]] void end_process(int status);

}  // namespace tavorin::lib
