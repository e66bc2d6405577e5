/*
 * Pins the edges of the ASCII helpers and the hex round trip, including bytes above ASCII and
 * malformed input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/ascii.h"
#include "common/hex.h"

namespace tavorin {
namespace {

TEST(Ascii, ClassesAndCaseIgnoreEveryByteAboveAscii) {
  EXPECT_EQ(ascii_lowercase("HTTP://Local-Host:8080"), "http://local-host:8080");
  EXPECT_EQ(ascii_lowercase("\xC3\x84"), "\xC3\x84");  // bytes of non-ASCII letters stay
  EXPECT_EQ(ascii_upper('z'), 'Z');
  EXPECT_EQ(ascii_upper('{'), '{');
  EXPECT_TRUE(equals_ignoring_ascii_case("Content-Type", "content-TYPE"));
  EXPECT_FALSE(equals_ignoring_ascii_case("abc", "abcd"));
  // The second bytes differ by 0x20, the same distance as between ASCII cases, so folding by that
  // bit alone would wrongly match them.
  EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\xA4", "\xC3\x84"));
  for (char c : {'a', 'Z'}) EXPECT_TRUE(is_ascii_alpha(c)) << c;
  // '@', '[', '`' and '{' sit directly outside the two letter ranges.
  for (char c : {'0', '@', '[', '`', '{', '\xC3'}) EXPECT_FALSE(is_ascii_alpha(c)) << c;
  for (char c : {'0', '9', 'q'}) EXPECT_TRUE(is_ascii_alnum(c)) << c;
  for (char c : {'/', ':', '-'}) EXPECT_FALSE(is_ascii_alnum(c)) << c;
}

TEST(Hex, EncodesLowerCaseAndReadsEitherCase) {
  const std::vector<uint8_t> bytes = {0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(hex_encode(bytes), "000fa5ff");
  EXPECT_EQ(hex_encode(std::string_view("ok")), "6f6b");
  // The explicit length 4 is needed because the first byte is NUL, which would otherwise end the
  // string.
  EXPECT_EQ(hex_decode("000FA5ff"), std::string("\x00\x0f\xa5\xff", 4));
  EXPECT_EQ(hex_decode(""), std::string());
  for (const char* bad : {"0", "0g", "zz", "00 1"}) EXPECT_EQ(hex_decode(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace tavorin
