/*
 * Trims white space from both ends by decoding one code point at a time, first forwards and then
 * backwards, and answers a view into the caller's own bytes.
 */
#include "common/unicode_space.h"

#include "common/utf8.h"

namespace tavorin {

bool is_unicode_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    Utf8Step step = decode_utf8(text, begin);
    if (!step.valid || !is_unicode_white_space(step.code_point)) break;
    begin += step.length;
  }
  size_t end = text.size();
  while (end > begin) {
    // Step back over continuation bytes (at most three) to the start of the last
    // code point.
    size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    Utf8Step step = decode_utf8(text, start);
    // The length check catches stray continuation bytes after a space: for 0x20 0x80 the step
    // covers 1 byte of 2, so trimming stops.
    if (!step.valid || step.length != end - start || !is_unicode_white_space(step.code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace tavorin
