// The canonical-form check is our own because no library reports these faults
// with these messages; once a text has passed it, OpenSSL does the decoding.
// Both directions work in chunks so that payloads beyond the int range of
// OpenSSL's block functions are handled.
#include "common/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tavorin {
namespace {

constexpr uint8_t kPad = '=';
constexpr uint8_t kInvalid = 0xFF;
// Multiples of 3 input bytes and of 4 symbols, so chunk borders never split a quad.
constexpr size_t kEncodeChunkBytes = 3u << 20;
constexpr size_t kDecodeChunkChars = 4u << 20;

constexpr std::array<uint8_t, 256> make_decode_table() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < alphabet.size(); ++i) table[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
  return table;
}
constexpr auto kDecodeTable = make_decode_table();

Error invalid_symbol(uint8_t byte, size_t offset) {
  return fail("Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".");
}

// Validates `text` as canonical padded base64 and returns the number of "=".
// The order of the checks decides which fault is named when a text has several:
// a stray last byte of a text whose length leaves one symbol over is named first
// (a trailing newline is the usual cause), then the first bad byte from the start,
// then the final quad's length, padding and unused bits.
Result<size_t> check_canonical(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  const size_t rem = n % 4;
  if (rem == 1 && s[n - 1] != kPad && kDecodeTable[s[n - 1]] == kInvalid) return invalid_symbol(s[n - 1], n - 1);

  // Everything before the final (possibly partial) quad must be plain symbols.
  size_t body = n - rem;
  if (rem == 0) body = n >= 4 ? n - 4 : 0;
  for (size_t i = 0; i < body; ++i) {
    if (kDecodeTable[s[i]] == kInvalid) return invalid_symbol(s[i], i);
  }

  size_t symbols = 0, pads = 0, first_pad = 0;
  uint8_t last_symbol = 0;
  std::array<uint32_t, 4> morsels{};
  for (size_t i = body; i < n; ++i) {
    const uint8_t b = s[i];
    if (b == kPad) {
      // Padding may only follow two or three symbols of the quad.
      if (i - body < 2) return invalid_symbol(b, i);
      if (pads++ == 0) first_pad = i;
      continue;
    }
    if (pads > 0) return invalid_symbol(kPad, first_pad);
    if (kDecodeTable[b] == kInvalid) return invalid_symbol(b, i);
    last_symbol = b;
    morsels[symbols++] = kDecodeTable[b];
  }
  if (n != 0 && symbols < 2) return fail("Invalid input length: " + std::to_string(body + symbols));
  if ((pads + symbols) % 4 != 0) return fail("Invalid padding");

  // Bits of the last symbol that fall beyond the final whole byte must be zero.
  const size_t whole_bytes = symbols * 6 / 8;
  const uint32_t packed = (morsels[0] << 26) | (morsels[1] << 20) | (morsels[2] << 14) | (morsels[3] << 8);
  const uint32_t unused = ~uint32_t{0} >> (whole_bytes * 8);
  if ((packed & unused) != 0) {
    return fail("Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
                std::to_string(body + symbols - 1) + ".");
  }
  return pads;
}

}  // namespace

std::string base64_encode(std::span<const uint8_t> head, std::span<const uint8_t> tail) {
  const size_t total = head.size() + tail.size();
  std::string out(4 * ((total + 2) / 3), '\0');
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  // Whole triples of `head` go straight from the caller's buffer.
  const size_t direct = head.size() / 3 * 3;
  for (size_t done = 0; done < direct;) {
    const size_t take = std::min(kEncodeChunkBytes, direct - done);
    // Writes a terminating NUL after the chunk: inside `out` (overwritten by the
    // next chunk) or on its own terminator.
    dst += EVP_EncodeBlock(dst, head.data() + done, static_cast<int>(take));
    done += take;
  }
  if (direct < total) {
    std::vector<uint8_t> rest(head.begin() + static_cast<std::ptrdiff_t>(direct), head.end());
    rest.insert(rest.end(), tail.begin(), tail.end());
    for (size_t done = 0; done < rest.size();) {
      const size_t take = std::min(kEncodeChunkBytes, rest.size() - done);
      dst += EVP_EncodeBlock(dst, rest.data() + done, static_cast<int>(take));
      done += take;
    }
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  return base64_encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

Result<std::string> base64_decode(std::string_view text) {
  TAVORIN_TRY(const size_t pads, check_canonical(text));
  std::string out(text.size() / 4 * 3, '\0');
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  const auto* src = reinterpret_cast<const unsigned char*>(text.data());
  size_t written = 0;
  for (size_t done = 0; done < text.size();) {
    const size_t take = std::min(kDecodeChunkChars, text.size() - done);
    const int got = EVP_DecodeBlock(dst + written, src + done, static_cast<int>(take));
    // Cannot happen for a text that passed the check; refuse rather than guess.
    if (got < 0) return fail("Invalid input length: " + std::to_string(text.size()));
    written += static_cast<size_t>(got);
    done += take;
  }
  // OpenSSL counts the padded positions as zero bytes.
  out.resize(written - pads);
  return out;
}

}  // namespace tavorin
