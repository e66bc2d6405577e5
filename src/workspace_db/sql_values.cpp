#include "workspace_db/sql_values.h"

#include <cmath>
#include <limits>

namespace tavorin::workspace_db {

Result<SqlValue> bind_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return SqlValue(SqlNull{});
    case Json::value_t::boolean: return SqlValue(int64_t{value.get<bool>() ? 1 : 0});
    case Json::value_t::number_integer: return SqlValue(value.get<int64_t>());
    case Json::value_t::number_unsigned: {
      auto v = value.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return fail(kBindValueTooLarge);
      return SqlValue(static_cast<int64_t>(v));
    }
    case Json::value_t::number_float: return SqlValue(value.get<double>());
    case Json::value_t::string: return SqlValue(value.get<std::string>());
    default: return fail(kBindValuesMustBeScalars);
  }
}

Result<std::vector<SqlValue>> bind_json_values(const Json& values) {
  std::vector<SqlValue> out;
  out.reserve(values.size());
  for (const auto& v : values) {
    TAVORIN_TRY(auto converted, bind_json_value(v));
    out.push_back(std::move(converted));
  }
  return out;
}

std::string base64_encode(const unsigned char* data, size_t size) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < size; i += 3) {
    uint32_t n = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(n >> shift) & 63];
  }
  if (size - i == 1) {
    uint32_t n = uint32_t{data[i]} << 16;
    out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], '=', '='};
  } else if (size - i == 2) {
    uint32_t n = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
  }
  return out;
}

Result<Json> column_value_to_json(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return Json(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
      double v = sqlite3_column_double(stmt, column);
      return std::isfinite(v) ? Json(v) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      if (!text) return fail(sqlite3_errmsg(sqlite3_db_handle(stmt)));
      size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt, column));
      return Json(sanitize_utf8(std::string_view(text, size)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
      size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt, column));
      if (!data && size > 0) return fail(sqlite3_errmsg(sqlite3_db_handle(stmt)));
      return Json(base64_encode(data, data ? size : 0));
    }
    default: return Json(nullptr);
  }
}

}  // namespace tavorin::workspace_db
