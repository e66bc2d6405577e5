/*
 * Decodes, checks, repairs and writes UTF-8. The strict rules live in decode_utf8 alone: the check
 * and the repair both walk the text by its steps, and differ in that the first stops at a bad step
 * while the second replaces a byte and goes on. Encoding checks nothing, so its caller has to keep
 * to code points that have an encoding.
 */
#include "common/utf8.h"

#include <cstring>

namespace tavorin {

Utf8Step decode_utf8(std::string_view text, size_t at) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {true, false, lead, 1};
  size_t length;
  char32_t cp;
  // The range of the second byte is where overlong forms, surrogates and values
  // above U+10FFFF are told apart; later bytes are plain continuations.
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they end in the invalid answer
  // below, as do lone continuation bytes and leads above 0xF4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (size_t k = 1; k < length; ++k) {
    if (at + k >= text.size()) return {false, true, 0, k};
    const unsigned char next = byte(at + k);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return {false, false, 0, k};
    // For C3 A4 the lead leaves 0x03, and 0x03 << 6 | 0x24 gives U+00E4.
    cp = (cp << 6) | (next & 0x3F);
  }
  return {true, false, cp, length};
}

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // ASCII runs are the common case of JSON payloads and long texts: skip them
    // eight bytes at a time.
    uint64_t word = 0;
    if (i + sizeof word <= text.size()) {
      std::memcpy(&word, text.data() + i, sizeof word);
      // A clear top bit in all eight bytes means ASCII, whatever the byte order of the machine.
      if ((word & 0x8080808080808080ULL) == 0) {
        i += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    Utf8Step step = decode_utf8(text, i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

std::string sanitize_utf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    Utf8Step step = decode_utf8(text, i);
    if (step.valid) {
      out.append(text.substr(i, step.length));
      i += step.length;
    } else {
      out += kReplacement;
      // Moves on by one byte, not by step.length, so a cut-off E2 9C becomes two replacements.
      ++i;
    }
  }
  return out;
}

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace tavorin
