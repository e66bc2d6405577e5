/*
 * Makes SQLite run two entry points on each connection opened after registration: the one taken
 * from the sqlite-vec module and one that turns foreign keys on.
 */
#include "common/sqlite_vec_extension.h"

#include <sqlite3.h>
#include <unistd.h>

#include "common/bundled_module.h"
#include "common/shared_library.h"

namespace tavorin {
namespace {

// SQLite calls this while opening a connection; a result other than SQLITE_OK would make that open
// fail.
int enable_connection_defaults(sqlite3* db, char** /*error*/, const sqlite3_api_routines* /*api*/) {
  int enabled = 0;
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, 1, &enabled);
  return SQLITE_OK;
}

}  // namespace

std::filesystem::path sqlite_vec_module_path() { return bundled_module_path("TAVORIN_SQLITE_VEC", "vec0.so"); }

int register_sqlite_extensions() {
  Result<SharedLibrary> module = SharedLibrary::open(sqlite_vec_module_path().string());
  if (!module) return SQLITE_ERROR;
  // Typed as SQLite takes every automatic extension's entry point.
  void (*init)(void) = nullptr;
  if (!module->resolve(init, "sqlite3_vec_init")) return SQLITE_ERROR;
  // `init` stays valid after `module` is gone, because an opened library stays open.
  int rc = sqlite3_auto_extension(init);
  if (rc != SQLITE_OK) return rc;
  return sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&enable_connection_defaults));
}

}  // namespace tavorin
