/*
 * Draws bytes from the kernel through fill_random and turns them into hex text, either plain or
 * laid out as a UUID.
 */
#include "common/random_name.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/hex.h"

namespace tavorin {

void fill_random(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since a read without progress would repeat this loop forever.
    if (n <= 0) {
      std::fprintf(stderr, "The system's random source failed (errno %d).\n", errno);
      std::abort();
    }
    done += static_cast<size_t>(n);
  }
}

std::string random_hex_name(size_t byte_count) {
  std::vector<uint8_t> bytes(byte_count);
  fill_random(bytes);
  return hex_encode(bytes);
}

std::string random_uuid_v4() {
  uint8_t bytes[16];
  fill_random(bytes);
  // Keeps the low four bits and sets the version: 0xa7 becomes 0x47. The next line fixes the top
  // two bits as 10, so 0xff becomes 0xbf.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
  std::string hex = hex_encode(bytes);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

}  // namespace tavorin
