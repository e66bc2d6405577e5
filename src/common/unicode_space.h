// White space as Unicode's White_Space property lists it, over strictly decoded
// UTF-8: a byte that is not part of a valid sequence is never white space.
#pragma once

#include <string_view>

namespace tavorin {

bool is_unicode_white_space(char32_t code_point);

// The text without leading and trailing Unicode white space.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace tavorin
