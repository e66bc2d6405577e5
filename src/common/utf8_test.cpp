/*
 * Checks the UTF-8 functions on byte strings picked at the edges of the strict form: a table pins
 * each field of a decoding step, and shorter lists cover validation, repair and encoding.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

// The length counts for refused bytes too: E2 9C followed by "A" expects 2, because those two
// bytes could still have begun a valid sequence.
struct DecodeCase {
  const char* name;
  std::string bytes;
  bool valid;
  bool truncated;
  char32_t code_point;
  size_t length;
};

TEST(DecodeUtf8, TakesOnlyTheStrictForm) {
  const DecodeCase cases[] = {
      {"ascii", "A", true, false, U'A', 1},
      {"two bytes", "\xC3\xA4", true, false, U'\u00E4', 2},
      {"three bytes", "\xE2\x9C\x93", true, false, U'\u2713', 3},
      {"four bytes", "\xF0\x9F\x98\x80", true, false, U'\U0001F600', 4},
      {"last code point", "\xF4\x8F\xBF\xBF", true, false, U'\U0010FFFF', 4},
      {"overlong space", "\xC0\xA0", false, false, 0, 1},
      {"overlong slash in three bytes", "\xE0\x80\xAF", false, false, 0, 1},
      {"overlong in four bytes", "\xF0\x8F\xBF\xBF", false, false, 0, 1},
      {"surrogate", "\xED\xA0\x80", false, false, 0, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, false, 0, 1},
      {"lead F5", "\xF5\x80\x80\x80", false, false, 0, 1},
      {"lone continuation", "\x80", false, false, 0, 1},
      {"bad third byte",
       "\xE2\x9C"
       "A",
       false, false, 0, 2},
      {"truncated", "\xF0\x9F\x98", false, true, 0, 3},
  };
  for (const auto& c : cases) {
    Utf8Step step = decode_utf8(c.bytes, 0);
    EXPECT_EQ(step.valid, c.valid) << c.name;
    EXPECT_EQ(step.truncated, c.truncated) << c.name;
    EXPECT_EQ(step.length, c.length) << c.name;
    // Refused rows hold 0 only to fill the field; the code point means nothing there.
    if (c.valid) {
      EXPECT_EQ(step.code_point, c.code_point) << c.name;
    }
  }
}

TEST(IsValidUtf8, RefusesOverlongFormsAndSurrogates) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80 \xE2\x9C\x93 \xC3\xA4 plain"));
  // In order: overlong in two bytes, overlong after a good ASCII byte, a surrogate, a sequence cut
  // short, and a byte that can never lead.
  for (const char* bad : {"\xC0\xAF", "a\xC1\xBF", "\xED\xBF\xBF", "\xE2\x9C", "\xFF"})
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
}

TEST(SanitizeUtf8, ReplacesEachStrayByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain \xC3\xA4", "plain \xC3\xA4"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xA0", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE2\x9C", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitize_utf8(in), out) << in;
}

TEST(AppendUtf8, EncodesEachLength) {
  std::string out;
  // One code point for each encoded length, 1 to 4 bytes; 0x2713 splits into 0x2, 0x1C and 0x13,
  // giving E2 9C 93.
  for (uint32_t cp : {0x41u, 0xE4u, 0x2713u, 0x1F600u}) append_utf8(out, cp);
  EXPECT_EQ(out, "A\xC3\xA4\xE2\x9C\x93\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace tavorin
