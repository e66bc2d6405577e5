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
// once the connection is older than its time limit, so an endless recursive
// query answers instead of holding a worker for ever.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <string>

#include "common/result.h"

namespace tavorin::workspace_db {

class WorkspaceConnection {
 public:
  WorkspaceConnection(WorkspaceConnection&& other) noexcept;
  WorkspaceConnection& operator=(WorkspaceConnection&&) = delete;
  ~WorkspaceConnection();

  // Read-write, created when missing, URI names, no connection mutex, extended
  // result codes, 5000 ms busy timeout, hardened as above; statements are
  // interrupted `time_limit` after the open.
  // Error: "Could not open workspace database: " + cause.
  static Result<WorkspaceConnection> open(const std::string& path,
                                          std::chrono::milliseconds time_limit = kStatementTimeLimit);

  static constexpr std::chrono::milliseconds kStatementTimeLimit{30'000};

  sqlite3* handle() const { return db_; }
  // True once the authorizer refused something on this connection.
  bool refused() const { return state_->refused; }
  void clear_refused() { state_->refused = false; }
  // True once the time limit interrupted a statement.
  bool timed_out() const { return state_->timed_out; }
  // Lets the clean-up after an interrupted statement (ROLLBACK) run.
  void lift_time_limit();

  struct State {
    bool refused = false;
    bool timed_out = false;
    std::chrono::steady_clock::time_point deadline;
  };

 private:
  WorkspaceConnection(sqlite3* db, State* state) : db_(db), state_(state) {}
  sqlite3* db_;
  State* state_;  // owned; the authorizer and the progress handler write through it
};

// The connection to the workspace database of the process-wide storage paths;
// their sentence ("Storage paths are not initialized.") is answered unchanged.
Result<WorkspaceConnection> open_workspace_database();

}  // namespace tavorin::workspace_db
