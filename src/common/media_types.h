// The media type of a file from its extension, as uploads declare it: the
// common extension-to-type mapping, compared without regard to ASCII case.
#pragma once

#include <string>
#include <string_view>

namespace tavorin {

inline constexpr const char* kOctetStream = "application/octet-stream";

// "audio/wav" for "wav" or "WAV"; kOctetStream for an empty or unknown extension.
std::string media_type_for_extension(std::string_view extension);

// The extension of a file name: the text after its last ".", empty when the
// name has no dot or begins with its only one (".profile").
std::string_view file_name_extension(std::string_view file_name);

}  // namespace tavorin
