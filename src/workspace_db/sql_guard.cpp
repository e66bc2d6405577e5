#include "workspace_db/sql_guard.h"

#include <cstdint>
#include <string>

namespace tavorin::workspace_db {
namespace {

bool is_white_space(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// The code point starting at `i` and its length; an invalid byte is one unit that
// is never white space.
std::pair<uint32_t, size_t> decode_at(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return {0xFFFFFFFF, 1};
  uint32_t cp = n == 1 ? c : c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return {0xFFFFFFFF, 1};
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  return {cp, n};
}

}  // namespace

std::string_view trim_unicode_white_space(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    auto [cp, n] = decode_at(text, start);
    if (!is_white_space(cp)) break;
    start += n;
  }
  size_t end = text.size();
  while (end > start) {
    // Step back to the start of the last code point.
    size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80 && end - begin < 4) --begin;
    auto [cp, n] = decode_at(text, begin);
    if (begin + n != end || !is_white_space(cp)) break;
    end = begin;
  }
  return text.substr(start, end - start);
}

Status check_sql_statement(std::string_view sql, bool read_mode) {
  std::string_view trimmed = trim_unicode_white_space(sql);
  if (trimmed.empty()) return fail(kStatementEmpty);
  if (trimmed.find('\0') != std::string_view::npos) return fail(kStatementInvalidCharacter);

  std::string_view body = trimmed;
  while (!body.empty() && body.back() == ';') body.remove_suffix(1);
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
