#include "common/unicode_space.h"

#include <gtest/gtest.h>

#include <string>

namespace tavorin {
namespace {

TEST(TrimUnicodeSpace, TrimsWhiteSpaceOfEveryWidth) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"  a b  ", "a b"},
      {"\t\n\v\f\r a", "a"},
      {"\xC2\x85"
       "a\xC2\xA0",
       "a"},  // NEL, no-break space
      {"\xE3\x80\x80"
       "a\xE2\x80\xA8\xE2\x80\xAF",
       "a"},  // ideographic space, line separator, narrow no-break
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},  // zero-width space is not white space
      {"\xC3\xA4", "\xC3\xA4"},
      {"   ", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trim_unicode_space(in), out) << in;
}

// One decoder accepted overlong forms, so 0xC0 0xA0 (a space spelled in two
// bytes) was trimmed as white space by the Ollama address guard.
TEST(TrimUnicodeSpace, AnOverlongSpaceIsNotWhiteSpace) {
  EXPECT_EQ(trim_unicode_space("\xC0\xA0x"), "\xC0\xA0x");
  EXPECT_EQ(trim_unicode_space("x\xC0\xA0"), "x\xC0\xA0");
  EXPECT_EQ(trim_unicode_space("x\xE0\x80\xA0"), "x\xE0\x80\xA0");
}

TEST(IsUnicodeWhiteSpace, FollowsTheWhiteSpaceProperty) {
  for (char32_t cp : {U' ', U'\t', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u200A', U'\u2028', U'\u2029',
                      U'\u202F', U'\u205F', U'\u3000'})
    EXPECT_TRUE(is_unicode_white_space(cp)) << static_cast<uint32_t>(cp);
  for (char32_t cp : {U'a', U'\u200B', U'\u180E', U'\uFEFF', U'\u0000'})
    EXPECT_FALSE(is_unicode_white_space(cp)) << static_cast<uint32_t>(cp);
}

}  // namespace
}  // namespace tavorin
