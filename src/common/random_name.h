// Random names (temporary files, export folders, bridge tokens) from the system's
// random source alone. A name that an attacker or a second process could guess
// lets it take the place before us, so there is no weaker fallback: if the
// kernel cannot give random bytes the process stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tavorin {

// Fills `out` from getrandom(2), retrying interrupted and partial reads.
void fill_random(std::span<uint8_t> out);

// 2 * byte_count lower-case hex digits.
std::string random_hex_name(size_t byte_count);

// A version 4 UUID in its lower-case 8-4-4-4-12 form.
std::string random_uuid_v4();

}  // namespace tavorin
