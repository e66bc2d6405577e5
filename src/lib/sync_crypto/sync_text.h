// The two text rules of the sync passphrase and payload: white space is what
// Unicode calls White_Space, and UTF-8 is the strict form (no overlong forms,
// no surrogates, nothing above U+10FFFF), as other devices' decoders accept it.
#pragma once

#include <string_view>

namespace tavorin::lib {

// The passphrase without leading and trailing Unicode white space.
std::string_view trim_passphrase(std::string_view passphrase);

bool is_valid_utf8(std::string_view bytes);

}  // namespace tavorin::lib
