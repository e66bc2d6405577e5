// The per-call connection to the workspace database.
//
// Statements arrive from the web view, which also renders outside content, so
// the connection is the real gate, not the text guard: defensive mode (no
// writable_schema effects, no shadow-table writes from SQL), the two-argument
// fts3_tokenizer and SQL-level extension loading off, no attached databases
// (limit 0, which also stops VACUUM INTO), and an authorizer that refuses ATTACH,
// DETACH, the writable_schema and journal_mode pragmas in any spelling, and the
// load_extension and fts3_tokenizer functions. Foreign keys are enforced.
#pragma once

#include <sqlite3.h>

#include <string>

#include "common/result.h"

namespace tavorin::workspace_db {

class WorkspaceConnection {
 public:
  WorkspaceConnection(WorkspaceConnection&& other) noexcept;
  WorkspaceConnection& operator=(WorkspaceConnection&&) = delete;
  ~WorkspaceConnection();

  // Read-write, created when missing, URI names, no connection mutex, extended
  // result codes, 5000 ms busy timeout, hardened as above.
  // Error: "Could not open workspace database: " + cause.
  static Result<WorkspaceConnection> open(const std::string& path);

  sqlite3* handle() const { return db_; }
  // True once the authorizer refused something on this connection.
  bool refused() const { return *refused_; }
  void clear_refused() { *refused_ = false; }

 private:
  WorkspaceConnection(sqlite3* db, bool* refused) : db_(db), refused_(refused) {}
  sqlite3* db_;
  bool* refused_;  // owned; the authorizer writes through it
};

// The connection to the workspace database of the process-wide storage paths;
// their sentence ("Storage paths are not initialized.") is answered unchanged.
Result<WorkspaceConnection> open_workspace_database();

}  // namespace tavorin::workspace_db
