/*
 * Checks a statement's text in a fixed order, and the first check that fails decides which
 * sentence the caller gets.
 */
#include "workspace_db/sql_guard.h"

#include <string>

#include "common/unicode_space.h"

namespace tavorin::workspace_db {
Status check_sql_statement(std::string_view sql, bool read_mode) {
  std::string_view trimmed = trim_unicode_space(sql);
  if (trimmed.empty()) return fail(kStatementEmpty);
  if (trimmed.find('\0') != std::string_view::npos) return fail(kStatementInvalidCharacter);

  // Only an unbroken run of trailing semicolons is dropped: "SELECT 1 ;;" passes, while "SELECT 1;
  // ;" keeps its first one and is refused.
  std::string_view body = trimmed;
  while (!body.empty() && body.back() == ';') body.remove_suffix(1);
  // Quotes are not parsed, so SELECT ';' is refused too.
  if (body.find(';') != std::string_view::npos) return fail(kOneStatementOnly);

  std::string lowered(trimmed);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (read_mode && lowered.rfind("select", 0) != 0 && lowered.rfind("with", 0) != 0) return fail(kReadOnlySelect);
  for (const char* fragment :
       {"attach ", "detach ", "load_extension", "pragma writable_schema", "pragma journal_mode", "vacuum into"})
    if (lowered.find(fragment) != std::string::npos) return fail(kStatementNotAllowed);
  return ok_status();
}

}  // namespace tavorin::workspace_db
