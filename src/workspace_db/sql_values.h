// Conversions between the bridge's JSON values and SQLite values.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace tavorin::workspace_db {

inline constexpr const char* kBindValueTooLarge = "Numeric bind value is too large.";
inline constexpr const char* kBindValuesMustBeScalars = "Database bind values must be scalars.";

struct SqlNull {};
using SqlValue = std::variant<SqlNull, int64_t, double, std::string>;

// null → NULL, booleans → 1/0, integers within i64 → INTEGER, larger unsigned
// integers refused, other numbers → REAL, strings → TEXT, arrays and objects
// refused.
Result<SqlValue> bind_json_value(const Json& value);
Result<std::vector<SqlValue>> bind_json_values(const Json& values);

// NULL → null, INTEGER → number, REAL → number (non-finite → null), TEXT →
// string (invalid UTF-8 → U+FFFD), BLOB → padded standard base64. Fails with
// SQLite's message only when the value cannot be read (out of memory).
Result<Json> column_value_to_json(sqlite3_stmt* stmt, int column);

}  // namespace tavorin::workspace_db
