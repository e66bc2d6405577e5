#include "workspace_db/workspace_db_commands.h"

#include "storage/relocation_guard.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>

#include "workspace_db/sql_guard.h"
#include "workspace_db/sql_values.h"

namespace tavorin::workspace_db {
namespace {

constexpr const char* kSelectPrepareFailed = "Could not prepare database query: ";
constexpr const char* kSelectBindFailed = "Could not run database query: ";
constexpr const char* kSelectStepFailed = "Could not read database row: ";
constexpr const char* kSelectColumnFailed = "Could not read database column: ";
constexpr const char* kExecuteFailed = "Could not execute database statement: ";

std::string error_text(sqlite3* db) { return sqlite3_errmsg(db); }

// A fault SQLite locates in the text also names the text and the byte offset.
std::string prepare_error(sqlite3* db, const std::string& sql) {
  std::string cause = error_text(db);
  if (int offset = sqlite3_error_offset(db); offset >= 0)
    cause += " in " + sql + " at offset " + std::to_string(offset);
  return cause;
}

// Prepares exactly the text received. A text that holds no statement (only
// semicolons or comments) prepares to a null handle, which is never stepped.
Result<sqlite::Statement> prepare(WorkspaceConnection& db, const std::string& sql, const char* prefix) {
  db.clear_refused();
  db.clear_controls_transaction();
  auto stmt = db.connection().prepare(sql);
  if (!stmt) {
    if (db.refused()) return fail(kStatementNotAllowed);
    return fail(prefix + prepare_error(db.handle(), sql));
  }
  if (stmt->empty()) return fail(kStatementEmpty);
  return stmt;
}

// "$N" as written, when the name has that form: N's digits, without the dollar.
std::optional<std::string_view> dollar_number(const char* name) {
  if (!name || name[0] != '$' || name[1] == '\0') return std::nullopt;
  std::string_view digits(name + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  if (digits.find_first_not_of('0') == std::string_view::npos) return std::nullopt;  // "$0" is not a number form
  return digits;
}

Status bind_one(sqlite3_stmt* stmt, int index, const SqlValue& value) {
  int rc = std::visit(
      [&](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, SqlNull>)
          return sqlite3_bind_null(stmt, index);
        else if constexpr (std::is_same_v<T, int64_t>)
          return sqlite3_bind_int64(stmt, index, v);
        else if constexpr (std::is_same_v<T, double>)
          return sqlite3_bind_double(stmt, index, v);
        else
          return sqlite3_bind_text64(stmt, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      },
      value);
  if (rc != SQLITE_OK) return fail(error_text(sqlite3_db_handle(stmt)));
  return ok_status();
}

// Answers the bare cause; the caller adds its prefix.
Status bind_all(sqlite3_stmt* stmt, const std::vector<SqlValue>& values) {
  size_t needed = static_cast<size_t>(sqlite3_bind_parameter_count(stmt));
  if (values.size() != needed)
    return fail(wrong_parameter_count(values.size() > needed ? needed + 1 : values.size(), std::to_string(needed)));
  for (size_t index = 1; index <= needed; ++index) {
    size_t element = index;
    if (auto digits = dollar_number(sqlite3_bind_parameter_name(stmt, static_cast<int>(index)))) {
      // A number past the values (or too long to be one) must never index past them.
      size_t n = 0;
      auto [end, ec] = std::from_chars(digits->data(), digits->data() + digits->size(), n);
      if (ec != std::errc() || n > values.size())
        return fail(wrong_parameter_count(values.size(), std::string(*digits)));
      element = n;
    }
    TAVORIN_CHECK(bind_one(stmt, static_cast<int>(index), values[element - 1]));
  }
  return ok_status();
}

// Which column fills each member: names in ascending byte order, and for a name
// given twice the later column.
std::vector<std::pair<std::string, int>> row_layout(sqlite3_stmt* stmt) {
  std::vector<std::pair<std::string, int>> columns;
  int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    columns.emplace_back(sanitize_utf8(name ? name : ""), i);
  }
  std::stable_sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, int>> layout;
  for (auto& column : columns) {
    if (!layout.empty() && layout.back().first == column.first)
      layout.back().second = column.second;
    else
      layout.push_back(std::move(column));
  }
  return layout;
}

// About what `value` adds to the reply's JSON text (escapes aside).
size_t reply_bytes(const Json& value) {
  return value.is_string() ? value.get_ref<const std::string&>().size() + 3 : 24;
}

Result<Json> select_on(WorkspaceConnection& db, const std::string& sql, const std::vector<SqlValue>& values) {
  TAVORIN_TRY(auto statement, prepare(db, sql, kSelectPrepareFailed));
  sqlite3_stmt* stmt = statement.handle();
  // The text guard only looks at the first word; `WITH ... DELETE` starts like a read.
  if (!sqlite3_stmt_readonly(stmt)) return fail(kReadOnlySelect);
  auto layout = row_layout(stmt);
  if (auto bound = bind_all(stmt, values); !bound) return fail(kSelectBindFailed + bound.error());
  Json rows = Json::array();
  size_t bytes = 2;
  while (true) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      if (db.refused()) return fail(kStatementNotAllowed);
      if (db.timed_out()) return fail(kQueryTimedOut);
      return fail(kSelectStepFailed + error_text(db.handle()));
    }
    Json row = Json::object();
    bytes += 3;
    for (const auto& [name, column] : layout) {
      auto value = column_value_to_json(stmt, column);
      if (!value) return fail(kSelectColumnFailed + value.error());
      bytes += name.size() + 4 + reply_bytes(*value);
      row.emplace(name, std::move(*value));
    }
    if (bytes > kMaxQueryResultBytes) return fail(kQueryResultTooLarge);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Runs a prepared writing statement once with `values`, leaving it reset for
// another run.
Result<Json> run_prepared(WorkspaceConnection& db, sqlite::Statement& statement, const std::vector<SqlValue>& values) {
  auto failed = [](const std::string& cause) { return fail(kExecuteFailed + cause); };
  sqlite3_stmt* stmt = statement.handle();
  if (auto bound = bind_all(stmt, values); !bound) return failed(bound.error());

  // A writing statement with RETURNING makes all its changes on the first step;
  // stepped bare and refused for its rows, it would keep them. Inside a
  // transaction the refusal rolls them back.
  sqlite3* h = db.handle();
  bool guarded = sqlite3_column_count(stmt) > 0 && !sqlite3_stmt_readonly(stmt) && sqlite3_get_autocommit(h);
  if (guarded)
    if (auto begun = db.connection().exec("BEGIN"); !begun) return failed(begun.error());
  auto abandon = [&](const std::string& cause) {
    statement.reset();
    db.lift_time_limit();
    if (guarded && db.connection().in_transaction()) (void)db.connection().exec("ROLLBACK");
    // VACUUM INTO asks for its ATTACH only while it runs.
    if (db.refused()) return fail(kStatementNotAllowed);
    if (db.timed_out()) return fail(kStatementTimedOut);
    return failed(cause);
  };

  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return abandon(kExecuteReturnedResults);
  if (rc != SQLITE_DONE) return abandon(error_text(h));
  Json result = {{"rowsAffected", static_cast<uint64_t>(sqlite3_changes64(h))},
                 {"lastInsertRowid", static_cast<int64_t>(sqlite3_last_insert_rowid(h))}};
  statement.reset();
  if (guarded)
    if (auto committed = db.connection().exec("COMMIT"); !committed) return abandon(committed.error());
  return result;
}

Result<Json> execute_on(WorkspaceConnection& db, const std::string& sql, const std::vector<SqlValue>& values) {
  TAVORIN_TRY(auto statement, prepare(db, sql, kExecuteFailed));
  return run_prepared(db, statement, values);
}

// The batch's own transaction: taken for writing at once, so the statements
// never meet a lock half-way; given back by ROLLBACK on every failure.
Result<Json> batch_on(WorkspaceConnection& db, const std::vector<BatchStatement>& statements) {
  sqlite::Connection& connection = db.connection();
  if (auto begun = connection.exec("BEGIN IMMEDIATE"); !begun) {
    if (db.timed_out()) return fail(kStatementTimedOut);
    return fail(kExecuteFailed + begun.error());
  }
  auto abandon = [&](std::string sentence) -> Result<Json> {
    db.lift_time_limit();
    if (connection.in_transaction()) (void)connection.exec("ROLLBACK");
    return fail(std::move(sentence));
  };
  Json results = Json::array();
  // The rows of one kind share their statement's text: each text is prepared
  // (and so authorized) once for the batch and run again for every row.
  std::unordered_map<std::string_view, sqlite::Statement> prepared;
  for (const auto& statement : statements) {
    auto found = prepared.find(statement.sql);
    if (found == prepared.end()) {
      auto made = prepare(db, statement.sql, kExecuteFailed);
      if (!made) return abandon(made.error());
      // Inside a batch a statement that would end or nest the batch's
      // transaction is refused before it runs (the authorizer saw it while
      // preparing).
      if (db.controls_transaction()) return abandon(kBatchControlsTransaction);
      found = prepared.emplace(statement.sql, std::move(made).value()).first;
    }
    auto result = run_prepared(db, found->second, statement.values);
    if (!result) return abandon(result.error());
    results.push_back(std::move(*result));
  }
  prepared.clear();
  if (auto committed = connection.exec("COMMIT"); !committed) {
    if (db.timed_out()) return abandon(kStatementTimedOut);
    return abandon(kExecuteFailed + committed.error());
  }
  return results;
}

Result<std::vector<BatchStatement>> check_batch(const Args& args, const Json& list) {
  if (list.size() > kMaxBatchStatements) return fail(batch_too_large());
  std::vector<BatchStatement> statements;
  statements.reserve(list.size());
  for (const Json& element : list) {
    const Json* query = element.is_object() && element.contains("query") ? &element["query"] : nullptr;
    const Json* binds = element.is_object() && element.contains("bindValues") ? &element["bindValues"] : nullptr;
    if (!query || !query->is_string() || (binds && !binds->is_null() && !binds->is_array()))
      return args.type_error("statements", element, "a statement object {query, bindValues}");
    std::string sql = query->get<std::string>();
    TAVORIN_CHECK(check_sql_statement(sql, false));
    TAVORIN_TRY(auto values, bind_json_values(binds && binds->is_array() ? *binds : Json::array()));
    statements.push_back({std::move(sql), std::move(values)});
  }
  return statements;
}

// The commands are dispatched onto the blocking pool (CommandMode::kBlocking),
// so the database work runs here, on that pool's thread; a failure of the work
// itself is answered with the task's sentence.
template <typename Run>
Result<Json> run_database_work(CommandCall& call, const char* task_failed, Run run) {
  Args args(call);
  TAVORIN_TRY(auto query, args.required_string("query"));
  TAVORIN_TRY(auto binds, args.optional_array("bindValues"));
  Json values = binds ? std::move(*binds) : Json::array();
  try {
    return run(query, values);
  } catch (const std::exception& e) {
    return fail(task_failed + std::string(e.what()));
  } catch (...) {
    return fail(task_failed + std::string("unknown failure"));
  }
}

}  // namespace

std::string wrong_parameter_count(size_t got, const std::string& needed) {
  return "Wrong number of parameters passed to query. Got " + std::to_string(got) + ", needed " + needed;
}

std::string batch_too_large() {
  return "Database batch holds more than " + std::to_string(kMaxBatchStatements) + " statements.";
}

Result<Json> run_workspace_batch(WorkspaceConnection& db, const std::vector<BatchStatement>& statements) {
  if (statements.empty()) return Json::array();
  return batch_on(db, statements);
}

Result<Json> run_workspace_select(WorkspaceConnection& db, const std::string& sql, const Json& bind_values) {
  TAVORIN_CHECK(check_sql_statement(sql, true));
  TAVORIN_TRY(auto values, bind_json_values(bind_values));
  return select_on(db, sql, values);
}

Result<Json> run_workspace_execute(WorkspaceConnection& db, const std::string& sql, const Json& bind_values) {
  TAVORIN_CHECK(check_sql_statement(sql, false));
  TAVORIN_TRY(auto values, bind_json_values(bind_values));
  return execute_on(db, sql, values);
}

Result<Json> run_workspace_select(const std::string& sql, const Json& bind_values) {
  TAVORIN_CHECK(check_sql_statement(sql, true));
  TAVORIN_TRY(auto values, bind_json_values(bind_values));
  TAVORIN_TRY(auto db, lease_workspace_database());
  return select_on(*db, sql, values);
}

Result<Json> run_workspace_execute(const std::string& sql, const Json& bind_values) {
  TAVORIN_CHECK(check_sql_statement(sql, false));
  TAVORIN_TRY(auto values, bind_json_values(bind_values));
  TAVORIN_TRY(auto db, lease_workspace_database());
  return execute_on(*db, sql, values);
}

Result<Json> workspace_db_select(CommandCall& call) {
  return run_database_work(call, "Database query task failed: ", [](const std::string& q, const Json& v) {
    return run_workspace_select(q, v);
  });
}

Result<Json> workspace_db_execute(CommandCall& call) {
  // Held for the whole write, so a relocation's copy never misses it.
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  return run_database_work(call, "Database execute task failed: ", [](const std::string& q, const Json& v) {
    return run_workspace_execute(q, v);
  });
}

Result<Json> workspace_db_execute_batch(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto list, args.required_array("statements"));
  TAVORIN_TRY(auto statements, check_batch(args, list));
  if (statements.empty()) return Json::array();
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  try {
    TAVORIN_TRY(auto db, lease_workspace_database());
    return batch_on(*db, statements);
  } catch (const std::exception& e) {
    return fail("Database execute task failed: " + std::string(e.what()));
  } catch (...) {
    return fail(std::string("Database execute task failed: unknown failure"));
  }
}

}  // namespace tavorin::workspace_db
