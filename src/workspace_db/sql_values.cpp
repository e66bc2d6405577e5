/*
 * Carries values both ways across the JSON and SQLite boundary: arguments become a variant of the
 * types SQLite can bind, and result columns become JSON by the type SQLite reports for that row's
 * value. Both directions are driven by the value itself, not by a declared column type.
 */
#include "workspace_db/sql_values.h"

#include <cmath>
#include <limits>
#include <span>

#include "common/base64.h"

namespace tavorin::workspace_db {

Result<SqlValue> bind_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return SqlValue(SqlNull{});
    case Json::value_t::boolean: return SqlValue(int64_t{value.get<bool>() ? 1 : 0});
    case Json::value_t::number_integer: return SqlValue(value.get<int64_t>());
    case Json::value_t::number_unsigned: {
      auto v = value.get<uint64_t>();
      // The largest accepted value is 9223372036854775807; one more would wrap to a negative
      // number in the cast below.
      if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return fail(kBindValueTooLarge);
      return SqlValue(static_cast<int64_t>(v));
    }
    case Json::value_t::number_float: return SqlValue(value.get<double>());
    case Json::value_t::string: return SqlValue(value.get<std::string>());
    default: return fail(kBindValuesMustBeScalars);
  }
}

// Keeps the order of the input and stops at the first value that cannot be converted, returning no
// partial list.
Result<std::vector<SqlValue>> bind_json_values(const Json& values) {
  std::vector<SqlValue> out;
  out.reserve(values.size());
  for (const auto& v : values) {
    TAVORIN_TRY(auto converted, bind_json_value(v));
    out.push_back(std::move(converted));
  }
  return out;
}

Result<Json> column_value_to_json(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return Json(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
      double v = sqlite3_column_double(stmt, column);
      // JSON has no spelling for infinity or NaN.
      return std::isfinite(v) ? Json(v) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      if (!text) return fail(sqlite3_errmsg(sqlite3_db_handle(stmt)));
      // Asked after sqlite3_column_text, which may convert the value to UTF-8, so the size matches
      // the text just fetched.
      size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt, column));
      return Json(sanitize_utf8(std::string_view(text, size)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
      size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt, column));
      // SQLite answers a null pointer for an empty blob as well, so only null with a nonzero size
      // is a failure; an empty blob becomes "".
      if (!data && size > 0) return fail(sqlite3_errmsg(sqlite3_db_handle(stmt)));
      return Json(base64_encode(std::span<const uint8_t>(static_cast<const uint8_t*>(data), data ? size : 0)));
    }
    default: return Json(nullptr);
  }
}

}  // namespace tavorin::workspace_db
