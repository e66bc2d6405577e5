// The text checks every workspace statement passes before it is prepared.
//
// They give the front end its exact sentences for the common mistakes (two
// statements, a write through the read command, ATTACH and friends), but they
// are not the gate: a text check over SQL can always be spelled around. The
// connection itself refuses what must never run (see workspace_connection.h).
#pragma once

#include <string_view>

#include "common/result.h"

namespace tavorin::workspace_db {

inline constexpr const char* kStatementEmpty = "Database statement is empty.";
inline constexpr const char* kStatementInvalidCharacter = "Database statement contains an invalid character.";
inline constexpr const char* kOneStatementOnly = "Only one database statement may be executed.";
inline constexpr const char* kReadOnlySelect = "Read command only accepts SELECT statements.";
inline constexpr const char* kStatementNotAllowed = "Database statement is not allowed.";

// Only reads the text, trimmed of Unicode white space over strictly decoded
// UTF-8 (common/unicode_space.h). In read mode the text must begin with "select" or "with".
Status check_sql_statement(std::string_view sql, bool read_mode);

}  // namespace tavorin::workspace_db
