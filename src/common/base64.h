// Standard base64 (RFC 4648 alphabet, "=" padding): the one codec of the sync
// envelope, project export files and SQL blob values.
//
// Decoding is strict: padding must be present and canonical, and the unused low
// bits of the last symbol must be zero, so every byte string has exactly one
// accepted text. A refusal carries the message other devices' decoders give for
// the same text, because it reaches the user inside sync error sentences:
//   "Invalid symbol B, offset N."       a byte outside the alphabet or a misplaced "="
//   "Invalid input length: N"           a length no encoding has
//   "Invalid last symbol B, offset N."  non-zero unused bits in the last symbol
//   "Invalid padding"                   missing or extra "="
// B is the byte's decimal value and N counts bytes of the text from 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin {

// Encodes `head` followed by `tail` as one text, so a large buffer and a few
// bytes kept apart from it (an authentication tag) need not be joined first.
// `tail` is copied and should be small.
std::string base64_encode(std::span<const uint8_t> head, std::span<const uint8_t> tail = {});
std::string base64_encode(std::string_view bytes);

// The decoded bytes, or the decoder message alone (callers add their own prefix).
Result<std::string> base64_decode(std::string_view text);

}  // namespace tavorin
