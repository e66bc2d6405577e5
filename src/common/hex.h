// Lower-case hexadecimal text of bytes, and its strict reading.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavorin {

std::string hex_encode(std::span<const uint8_t> bytes);
std::string hex_encode(std::string_view bytes);

// Two digits per byte, either case; nullopt for an odd length or another character.
std::optional<std::string> hex_decode(std::string_view text);

}  // namespace tavorin
