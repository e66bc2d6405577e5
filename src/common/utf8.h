// UTF-8, decoded one way everywhere: the strict form of the Unicode standard
// (no overlong forms, no surrogates, nothing above U+10FFFF). A decoder that
// accepts more would let two spellings of one character pass different checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin {

struct Utf8Step {
  bool valid = false;
  // The text ended inside a sequence that was well formed up to there.
  bool truncated = false;
  char32_t code_point = 0;  // meaningful only when valid
  // Bytes taken: the whole sequence when valid, else the longest prefix of one
  // that could still have been valid (at least 1).
  size_t length = 1;
};

// Decodes the sequence that starts at text[at]; at < text.size().
Utf8Step decode_utf8(std::string_view text, size_t at);

bool is_valid_utf8(std::string_view text);

// Replaces every byte that does not belong to a valid sequence with U+FFFD.
std::string sanitize_utf8(std::string_view text);

// Appends the encoding of a code point (below U+110000, not a surrogate).
void append_utf8(std::string& out, uint32_t code_point);

}  // namespace tavorin
