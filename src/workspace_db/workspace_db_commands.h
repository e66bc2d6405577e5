// workspace_db_select and workspace_db_execute: the two commands through which
// the front end runs its SQL against the workspace database, and
// workspace_db_execute_batch, which runs a list of writes as one transaction.
//
// Each call carries one statement and its bind values (a batch: a list of them),
// passes the text guard, opens its own hardened connection
// (workspace_connection.h) on the blocking pool, and closes it before answering.
//
// Binding: a parameter written "$N" (N >= 1) takes value N wherever and however
// often it stands; any other parameter takes the value at SQLite's index. The
// number of values must equal the number of distinct parameters.
#pragma once

#include <string>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"
#include "workspace_db/sql_values.h"
#include "workspace_db/workspace_connection.h"

namespace tavorin::workspace_db {

inline constexpr const char* kExecuteReturnedResults = "Execute returned results - did you mean to call query?";
inline constexpr const char* kQueryTimedOut = "Database query ran longer than 30 seconds and was stopped.";
inline constexpr const char* kStatementTimedOut = "Database statement ran longer than 30 seconds and was stopped.";
inline constexpr const char* kQueryResultTooLarge = "Database query result is larger than 256 MiB; select fewer rows.";
// The reply of one select, counted as the JSON text it becomes.
inline constexpr size_t kMaxQueryResultBytes = size_t{256} << 20;
// "Wrong number of parameters passed to query. Got G, needed N"
std::string wrong_parameter_count(size_t got, const std::string& needed);

// Blocking. Answers the array of row objects (members in ascending byte order of
// the column names; of two equal names the later column's value). Errors: the
// guard's sentences, "Numeric bind value is too large.", "Database bind values
// must be scalars.", the storage paths' sentence, "Could not open workspace
// database: ", "Could not prepare database query: ", "Could not run database
// query: ", "Could not read database row: ", "Could not read database column: "
// (each + cause). A statement that could write is refused with "Read command
// only accepts SELECT statements.", one the connection refuses with "Database
// statement is not allowed.", one that outlives the connection's time limit
// with kQueryTimedOut, and rows beyond kMaxQueryResultBytes with
// kQueryResultTooLarge.
Result<Json> run_workspace_select(WorkspaceConnection& db, const std::string& sql, const Json& bind_values);

// Blocking. Answers {"rowsAffected", "lastInsertRowid"}. Errors: the guard's and
// conversion sentences as for select, "Could not open workspace database: ",
// "Could not execute database statement: " + cause (including "Execute returned
// results - did you mean to call query?"), kStatementTimedOut. A writing
// statement that returns rows is run in a transaction and rolled back, so a
// refused call changes nothing; an interrupted statement changes nothing either.
Result<Json> run_workspace_execute(WorkspaceConnection& db, const std::string& sql, const Json& bind_values);

inline constexpr const char* kBatchControlsTransaction =
    "Database batch statements cannot begin, end or roll back transactions.";
// More statements than this in one batch are refused before anything runs.
inline constexpr size_t kMaxBatchStatements = 100'000;
// "Database batch holds more than 100000 statements."
std::string batch_too_large();

// One statement of a batch, checked and converted.
struct BatchStatement {
  std::string sql;
  std::vector<SqlValue> values;
};

// Blocking. Runs every statement in order inside one BEGIN IMMEDIATE ... COMMIT
// and answers the array of their {"rowsAffected", "lastInsertRowid"}. Any
// failure rolls the whole batch back and answers that statement's sentence
// exactly as run_workspace_execute would (one statement that returns rows, a
// refused one, a constraint, the time limit, which covers the whole batch), or
// kBatchControlsTransaction for BEGIN, COMMIT, END, ROLLBACK, SAVEPOINT and
// RELEASE. An empty list answers [] without touching the database.
Result<Json> run_workspace_batch(WorkspaceConnection& db, const std::vector<BatchStatement>& statements);

// The guard and conversion run before the connection is opened, so a refused
// text never creates or touches the database file.
Result<Json> run_workspace_select(const std::string& sql, const Json& bind_values);
Result<Json> run_workspace_execute(const std::string& sql, const Json& bind_values);

// Args: query (text), bindValues (array, optional). Task; the database work runs
// on the blocking pool. Extra error: "Database query task failed: " + description.
Result<Json> workspace_db_select(CommandCall& call);
// Args as select. Task; blocking pool. Extra error: "Database execute task failed: ".
Result<Json> workspace_db_execute(CommandCall& call);
// Args: statements (array of {query (text), bindValues (array, optional)}). Task;
// blocking pool; holds the write permit for the whole batch. Every statement is
// checked and converted before the database is opened, so one bad text runs
// nothing. Errors as run_workspace_batch, batch_too_large(), the bridge's
// sentence for an element that is not such an object ("invalid args
// `statements` ..."), and "Database execute task failed: ".
Result<Json> workspace_db_execute_batch(CommandCall& call);

}  // namespace tavorin::workspace_db
