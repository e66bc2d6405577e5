#include "workspace_db/workspace_connection.h"

#include <strings.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "storage/storage_paths.h"

namespace tavorin::workspace_db {
namespace {

// Pragmas that read the schema or check the database, with or without an
// argument, and foreign_keys, which only changes this per-call connection.
constexpr const char* kPragmasAnyArgument[] = {
    "foreign_keys",  "foreign_key_check", "foreign_key_list", "table_info",      "table_xinfo",     "table_list",
    "index_list",    "index_info",        "index_xinfo",      "integrity_check", "quick_check",     "collation_list",
    "function_list", "module_list",       "pragma_list",      "database_list",   "compile_options",
};
// Pragmas that may be read but not set (setting them would rewrite the file's
// header or change how it is stored).
constexpr const char* kPragmasReadOnly[] = {
    "user_version", "application_id", "schema_version", "data_version",
    "page_count",   "page_size",      "freelist_count", "encoding",
};

template <size_t N>
bool listed(const char* name, const char* const (&names)[N]) {
  for (const char* n : names)
    if (strcasecmp(name, n) == 0) return true;
  return false;
}

// arg1 is the pragma name without its schema prefix, as written; arg2 its
// argument or null. The same check covers the pragma_NAME(...) table functions.
bool pragma_allowed(const char* name, const char* argument) {
  if (!name) return false;
  if (listed(name, kPragmasAnyArgument)) return true;
  return argument == nullptr && listed(name, kPragmasReadOnly);
}

// Pragmas on the list that set something when given an argument.
bool pragma_sets_state(const char* name, const char* argument) {
  return argument != nullptr && strcasecmp(name, "foreign_keys") == 0;
}

int authorize(void* user, int action, const char* arg1, const char* arg2, const char*, const char*) {
  auto* state = static_cast<WorkspaceConnection::State*>(user);
  auto deny = [&] {
    state->refused = true;
    return SQLITE_DENY;
  };
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: return SQLITE_OK;
    case SQLITE_ATTACH:
    case SQLITE_DETACH: return deny();
    case SQLITE_PRAGMA:
      if (!pragma_allowed(arg1, arg2)) return deny();
      if (pragma_sets_state(arg1, arg2)) state->lasting = true;
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      if (arg2 && (strcasecmp(arg2, "load_extension") == 0 || strcasecmp(arg2, "fts3_tokenizer") == 0)) return deny();
      return SQLITE_OK;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      state->controls_transaction = true;
      state->lasting = true;
      return SQLITE_OK;
    default:
      // Schema and temporary objects, ANALYZE, REINDEX.
      state->lasting = true;
      return SQLITE_OK;
  }
}

int check_deadline(void* user) {
  auto* state = static_cast<WorkspaceConnection::State*>(user);
  if (std::chrono::steady_clock::now() < state->deadline) return 0;
  state->timed_out = true;
  return 1;
}

// How many virtual machine steps pass between two looks at the clock.
constexpr int kProgressSteps = 1000;

Status harden(sqlite3* db, WorkspaceConnection::State* refused) {
  int ignored = 0;
  struct Setting {
    int op;
    int value;
  };
  for (auto [op, value] : {Setting{SQLITE_DBCONFIG_DEFENSIVE, 1}, Setting{SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
                           Setting{SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0}, Setting{SQLITE_DBCONFIG_ENABLE_FKEY, 1}})
    if (sqlite3_db_config(db, op, value, &ignored) != SQLITE_OK) return fail(sqlite3_errmsg(db));
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  if (sqlite3_set_authorizer(db, &authorize, refused) != SQLITE_OK) return fail(sqlite3_errmsg(db));
  return ok_status();
}

}  // namespace

void WorkspaceConnection::lift_time_limit() {
  sqlite3_progress_handler(handle(), 0, nullptr, nullptr);
  state_->lasting = true;
}

bool WorkspaceConnection::reusable() const {
  sqlite3* db = handle();
  return db && !state_->lasting && !state_->timed_out && sqlite3_get_autocommit(db) &&
         sqlite3_total_changes64(db) == 0 && sqlite3_next_stmt(db, nullptr) == nullptr;
}

bool WorkspaceConnection::still_names(const std::string& path) const {
  if (path != state_->path) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_dev == state_->device && info.st_ino == state_->inode;
}

void WorkspaceConnection::begin_call() {
  state_->refused = false;
  state_->timed_out = false;
  state_->deadline = std::chrono::steady_clock::now() + state_->time_limit;
}

Result<WorkspaceConnection> WorkspaceConnection::open(const std::string& path, std::chrono::milliseconds time_limit) {
  auto opened = sqlite::Connection::open(path, {.extended_result_codes = true});
  if (!opened) return fail("Could not open workspace database: " + opened.error());
  auto state = std::make_unique<State>();
  state->deadline = std::chrono::steady_clock::now() + time_limit;
  state->time_limit = time_limit;
  state->path = path;
  WorkspaceConnection connection(std::move(*opened), std::move(state));
  sqlite3* db = connection.handle();
  if (auto hardened = harden(db, connection.state_.get()); !hardened)
    return fail("Could not open workspace database: " + hardened.error());
  sqlite3_progress_handler(db, kProgressSteps, &check_deadline, connection.state_.get());
  // A file that cannot be identified is never matched again, so never reused.
  State& held = *connection.state_;
  if (struct stat info{}; ::stat(path.c_str(), &info) == 0) {
    held.device = info.st_dev;
    held.inode = info.st_ino;
  } else {
    held.lasting = true;
  }
  return connection;
}

Result<WorkspaceConnection> open_workspace_database() {
  TAVORIN_TRY(auto paths, storage::current_storage_paths());
  return WorkspaceConnection::open(paths.workspace_db_path);
}

namespace {

// Idle connections left by earlier calls; a few, one per worker that ran a call at once.
constexpr size_t kMaxIdleConnections = 4;

struct IdleConnections {
  std::mutex mutex;
  std::vector<std::unique_ptr<WorkspaceConnection>> idle;
};

IdleConnections& idle_connections() {
  static IdleConnections* pool = new IdleConnections;  // never destroyed: workers may give back at exit
  return *pool;
}

std::atomic<size_t> connections_opened{0};

}  // namespace

WorkspaceLease::~WorkspaceLease() {
  if (!connection_ || !connection_->reusable()) return;
  auto& pool = idle_connections();
  std::lock_guard lock(pool.mutex);
  if (pool.idle.size() < kMaxIdleConnections) pool.idle.push_back(std::move(connection_));
}

Result<WorkspaceLease> lease_workspace_database() {
  TAVORIN_TRY(auto paths, storage::held_storage_paths());
  const std::string& path = paths->workspace_db_path;
  auto& pool = idle_connections();
  for (;;) {
    std::unique_ptr<WorkspaceConnection> connection;
    {
      std::lock_guard lock(pool.mutex);
      if (pool.idle.empty()) break;
      connection = std::move(pool.idle.back());
      pool.idle.pop_back();
    }
    // Looked at outside the lock (a stat), and a stale one is closed there too.
    if (connection->still_names(path)) {
      connection->begin_call();
      return WorkspaceLease(std::move(connection));
    }
  }
  TAVORIN_TRY(auto opened, WorkspaceConnection::open(path));
  connections_opened.fetch_add(1, std::memory_order_relaxed);
  return WorkspaceLease(std::make_unique<WorkspaceConnection>(std::move(opened)));
}

namespace testing_hooks {
size_t workspace_connections_opened() { return connections_opened.load(std::memory_order_relaxed); }
}  // namespace testing_hooks

}  // namespace tavorin::workspace_db
