/*
 * Decodes UTF-8 one code point at a time, both to cut white space from the two ends of a
 * passphrase and to check that a whole byte string is well formed. Both public functions rest on
 * one decoder, which returns length 0 for malformed bytes: the trimmer stops there, the validator
 * fails.
 */
#include "lib/sync_crypto/sync_text.h"

#include <cstddef>
#include <cstdint>

namespace tavorin::lib {
namespace {

bool is_unicode_white_space(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// Decodes the well-formed UTF-8 sequence at `s[i]`; 0 length when there is none.
struct CodePoint {
  uint32_t value = 0;
  size_t length = 0;
};

// The caller must pass i < s.size(), since the first byte is read before any bounds check.
CodePoint decode_at(std::string_view s, size_t i) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const size_t n = s.size();
  const uint8_t c = p[i];
  if (c < 0x80) return {c, 1};
  size_t len = 0;
  uint32_t cp = 0, min = 0;
  if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; min = 0x10000; }
  else return {};
  if (i + len > n) return {};
  for (size_t k = 1; k < len; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (p[i + k] & 0x3F);
  }
  // The bytes E0 80 80 decode to 0, below the 0x800 minimum for three bytes, so they are refused.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, len};
}

}  // namespace

std::string_view trim_passphrase(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    CodePoint cp = decode_at(text, begin);
    if (cp.length == 0 || !is_unicode_white_space(cp.value)) break;
    begin += cp.length;
  }
  size_t end = text.size();
  while (end > begin) {
    // Step back over continuation bytes to the start of the last code point.
    size_t start = end - 1;
    while (start > begin && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    CodePoint cp = decode_at(text, start);
    // For 'A' followed by a stray 0x80, start lands on 'A' with length 1 while end - start is 2,
    // so trimming stops and the bytes stay.
    if (cp.length != end - start || !is_unicode_white_space(cp.value)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_valid_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    // ASCII runs are the common case of JSON payloads.
    if (static_cast<uint8_t>(bytes[i]) < 0x80) { ++i; continue; }
    CodePoint cp = decode_at(bytes, i);
    if (cp.length == 0) return false;
    i += cp.length;
  }
  return true;
}

}  // namespace tavorin::lib
