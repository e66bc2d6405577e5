/*
 * Checks the codec from both ends: fixed vectors and random payloads must survive encoding and
 * decoding, a head and tail must encode as their joined text, and malformed text must be refused
 * with one exact message. The tests share no state, and each states its expectations as tables or
 * loops over sizes and split points.
 */
#include "common/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <span>

namespace tavorin {
namespace {

TEST(SyncBase64, EncodesAndDecodesTheRfc4648Vectors) {
  // Lengths 0 to 6 meet each remainder of division by three twice: no padding, then "==", then
  // "=".
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(std::string_view(plain)), encoded) << plain;
    auto decoded = base64_decode(encoded);
    // Stops here on a refusal, since the next line dereferences the result.
    ASSERT_TRUE(decoded) << encoded << ": " << decoded.error();
    EXPECT_EQ(*decoded, plain) << encoded;
  }
}

// Payloads span several of the internal chunks; every byte must survive the borders.
TEST(SyncBase64, RoundTripsPayloadsLargerThanOneChunk) {
  // The fixed seed repeats the same bytes on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  // The sizes leave remainders 2, 1 and 1 when divided by three, so the ends are padded too;
  // 3145727 bytes become 4194304 characters.
  for (size_t size : {size_t{(3u << 20) - 1}, size_t{(3u << 20) + 1}, size_t{7u << 20}}) {
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    std::string text = base64_encode(bytes);
    ASSERT_EQ(text.size(), 4 * ((size + 2) / 3));
    // A stretch of output that was sized but not filled would show up as a zero byte.
    EXPECT_EQ(text.find('\0'), std::string::npos);
    auto decoded = base64_decode(text);
    ASSERT_TRUE(decoded) << decoded.error();
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not megabytes of data.
    EXPECT_TRUE(*decoded == bytes) << size;
  }
}

// The tag is kept apart from the encrypted bytes; every split must encode as the joined text.
TEST(SyncBase64, EncodesTwoPartsAsTheirConcatenation) {
  const std::string joined = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Both ends are included, so an empty head and an empty tail are covered.
  for (size_t split = 0; split <= joined.size(); ++split) {
    const auto* p = reinterpret_cast<const uint8_t*>(joined.data());
    EXPECT_EQ(base64_encode(std::span(p, split), std::span(p + split, joined.size() - split)), base64_encode(joined))
        << split;
  }
}

TEST(SyncBase64, RefusesNonCanonicalTextWithTheDecoderMessage) {
  const std::pair<std::string, std::string> cases[] = {
      {"c29tZXNhbHRzb21lc2FsdA", "Invalid padding"},  // 16-byte salt without its "=="
      {"AA", "Invalid padding"},
      {"AA=", "Invalid padding"},
      {"AAA", "Invalid padding"},
      {"AAAAAA", "Invalid padding"},
      {"A", "Invalid input length: 1"},
      {"AAAAA", "Invalid input length: 5"},
      {"AB==", "Invalid last symbol 66, offset 1."},
      {"AAB=", "Invalid last symbol 66, offset 2."},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"AAAA=", "Invalid symbol 61, offset 4."},
      {"AA=A", "Invalid symbol 61, offset 2."},
      {"A===", "Invalid symbol 61, offset 1."},
      {"====", "Invalid symbol 61, offset 0."},
      {"AA==AAAA", "Invalid symbol 61, offset 2."},
      {"AAAA====", "Invalid symbol 61, offset 4."},
      {"AA-A", "Invalid symbol 45, offset 2."},  // URL-safe alphabet is not accepted
      {"AA_A", "Invalid symbol 95, offset 2."},
      {"!AAAA", "Invalid symbol 33, offset 0."},
      {" AAAA", "Invalid symbol 32, offset 0."},
      {"AAAA\n", "Invalid symbol 10, offset 4."},
      // A stray last byte of a text one symbol too long is named before earlier faults.
      {"AAA!AAAA\n", "Invalid symbol 10, offset 8."},
      {"AAAA AAAA", "Invalid symbol 32, offset 4."},
      {"Zg\xC3\xA9", "Invalid symbol 195, offset 2."},
  };
  for (const auto& [text, message] : cases) {
    auto decoded = base64_decode(text);
    ASSERT_FALSE(decoded) << text;
    EXPECT_EQ(decoded.error(), message) << text;
  }
}

}  // namespace
}  // namespace tavorin
