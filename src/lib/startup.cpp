/*
 * Brings the process up in two stages: first checks that end it on failure, then setup steps that
 * hand a Status back to the caller. Storage comes before the account, and the account step runs
 * only when both databases are migrated. The storage half works from freshly read locations but
 * goes on only if they equal the ones the process already holds. Trace marks follow the main
 * steps, so the last mark shows how far a start got.
 */
#include "lib/startup.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "auth/account_state.h"
#include "common/sqlite_vec_extension.h"
#include "common/startup_trace.h"
#include "db_migrations/migration_runner.h"
#include "lib/dispatcher.h"
#include "meeting_notes_audio/recording_copies.h"
#include "storage/storage_paths.h"

namespace tavorin::lib {

void exit_with_startup_error(const std::string& message) {
  std::cerr << message << std::endl;
  end_process(kFatalStartupStatus);
}

void end_process(int status) {
  // _exit skips the C library's exit work, so text still buffered in stdio streams would be lost
  // without this flush.
  std::fflush(nullptr);
  _exit(status);
}

void prepare_process_or_exit() {
  if (auto table = check_command_table(command_table()); !table)
    exit_with_startup_error("Could not start: " + table.error());
  mark_startup("command-table-checked");
  if (int rc = register_sqlite_extensions(); rc != 0)
    exit_with_startup_error("Could not register sqlite-vec extension (sqlite rc=" + std::to_string(rc) + ")");
  mark_startup("sqlite-extensions-registered");
  if (auto paths = storage::bootstrap_storage_paths(); !paths)
    exit_with_startup_error("Could not initialize storage paths: " + paths.error());
  mark_startup("storage-paths-bootstrapped");
}

Status run_startup_migrations(const std::string& workspace_db_path, const std::string& files_db_path) {
  TAVORIN_CHECK(db_migrations::run_database_migrations(workspace_db_path, db_migrations::workspace_migrations()));
  // Reached only when the workspace migrations succeeded; a failure here leaves that first
  // database already migrated.
  TAVORIN_CHECK(db_migrations::run_database_migrations(files_db_path, db_migrations::files_migrations()));
  return ok_status();
}

Status setup_storage() {
  TAVORIN_TRY(auto refreshed, storage::refresh_storage_paths());
  TAVORIN_TRY(auto held, storage::current_storage_paths());
  // Compared before migrating, so a mismatch leaves both databases untouched.
  if (refreshed.workspace_db_path != held.workspace_db_path || refreshed.files_db_path != held.files_db_path)
    return fail("Storage locations changed during start-up; restart Tavorin.");
  mark_startup("storage-paths-refreshed");
  TAVORIN_CHECK(run_startup_migrations(refreshed.workspace_db_path, refreshed.files_db_path));
  mark_startup("migrations-done");
  meeting_notes_audio::sweep_stale_recording_copies();
  return ok_status();
}

Status setup_account(App& app) {
  TAVORIN_CHECK(auth::init_auth(app));
  mark_startup("account-started");
  return ok_status();
}

Status setup_app(App& app) {
  TAVORIN_CHECK(setup_storage());
  return setup_account(app);
}

}  // namespace tavorin::lib
