// The per-call connection to the workspace database.
//
// Statements arrive from the web view, which also renders outside content, so
// the connection is the real gate, not the text guard: defensive mode (no
// writable_schema effects, no shadow-table writes from SQL), the two-argument
// fts3_tokenizer and SQL-level extension loading off, no attached databases
// (limit 0, which also stops VACUUM INTO), and an authorizer that refuses ATTACH,
// DETACH, every pragma outside a short list of those that only read or touch
// this one connection (hard_heap_limit, soft_heap_limit, temp_store_directory
// and their kind change the whole process), and the load_extension and
// fts3_tokenizer functions. Foreign keys are enforced.
//
// Every call is bounded in time: a progress handler interrupts the statement
// once the call is older than its time limit, so an endless recursive query
// answers instead of holding a worker for ever.
//
// Opening a connection and parsing the schema on its first statement costs far
// more than a small query, so calls lease connections that earlier calls left
// behind. A connection goes back only when nothing of its call can outlive it:
// the authorizer saw only reads, schema-reading pragmas and row changes (no
// transaction or savepoint, no schema or temporary object, no pragma that sets
// anything), it changed no row (so the change counters and last rowid read as on
// a fresh one), it is in autocommit with no statement left, and its time limit
// was never lifted. A leased connection is reused only while it names the
// current storage paths' database and that path still names the file it opened,
// so a relocation or a replaced file takes effect on the next call. Autocommit
// reads start a new read transaction per statement and see every committed row.
#pragma once

#include <sys/types.h>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>

#include "common/result.h"
#include "common/sqlite_database.h"

namespace tavorin::workspace_db {

class WorkspaceConnection {
 public:
  WorkspaceConnection(WorkspaceConnection&& other) noexcept = default;
  WorkspaceConnection& operator=(WorkspaceConnection&&) = delete;

  // Read-write, created when missing, URI names, no connection mutex, extended
  // result codes, 5000 ms busy timeout, hardened as above; statements are
  // interrupted `time_limit` after the open.
  // Error: "Could not open workspace database: " + cause.
  static Result<WorkspaceConnection> open(const std::string& path,
                                          std::chrono::milliseconds time_limit = kStatementTimeLimit);

  static constexpr std::chrono::milliseconds kStatementTimeLimit{30'000};

  sqlite3* handle() const { return connection_.handle(); }
  sqlite::Connection& connection() { return connection_; }
  // True once the authorizer refused something on this connection.
  bool refused() const { return state_->refused; }
  void clear_refused() { state_->refused = false; }
  // True once a statement prepared since the last clear begins, commits, rolls
  // back or names a savepoint.
  bool controls_transaction() const { return state_->controls_transaction; }
  void clear_controls_transaction() { state_->controls_transaction = false; }
  // True once the time limit interrupted a statement.
  bool timed_out() const { return state_->timed_out; }
  // Lets the clean-up after an interrupted statement (ROLLBACK) run.
  void lift_time_limit();

  struct State {
    bool refused = false;
    bool controls_transaction = false;
    bool timed_out = false;
    std::chrono::steady_clock::time_point deadline;
    // Set by the authorizer for anything that may leave state on the connection.
    bool lasting = false;
    std::chrono::milliseconds time_limit{0};
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
  };

  // True when the call left nothing a later call could see (see above).
  bool reusable() const;
  // True while `path` is this connection's and still names the file it opened.
  bool still_names(const std::string& path) const;
  // Starts a new call on a reused connection: flags cleared, time limit restarted.
  void begin_call();

 private:
  WorkspaceConnection(sqlite::Connection connection, std::unique_ptr<State> state)
      : state_(std::move(state)), connection_(std::move(connection)) {}
  // The authorizer and the progress handler write through the state, so it is
  // declared first: the connection closes before the state goes.
  std::unique_ptr<State> state_;
  sqlite::Connection connection_;
};

// A connection held for one call; given back on destruction (kept for a later
// call when it is reusable, closed otherwise).
class WorkspaceLease {
 public:
  explicit WorkspaceLease(std::unique_ptr<WorkspaceConnection> connection) : connection_(std::move(connection)) {}
  WorkspaceLease(WorkspaceLease&&) noexcept = default;
  WorkspaceLease& operator=(WorkspaceLease&&) = delete;
  ~WorkspaceLease();

  WorkspaceConnection& operator*() const { return *connection_; }
  WorkspaceConnection* operator->() const { return connection_.get(); }

 private:
  std::unique_ptr<WorkspaceConnection> connection_;
};

// A connection to the current workspace database for one call: an idle one left
// by an earlier call when it still qualifies, else a new one. Errors as
// open_workspace_database's.
Result<WorkspaceLease> lease_workspace_database();

namespace testing_hooks {
// How many connections lease_workspace_database has opened so far.
size_t workspace_connections_opened();
}  // namespace testing_hooks

// The connection to the workspace database of the process-wide storage paths;
// their sentence ("Storage paths are not initialized.") is answered unchanged.
Result<WorkspaceConnection> open_workspace_database();

}  // namespace tavorin::workspace_db
