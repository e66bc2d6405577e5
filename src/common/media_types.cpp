/*
 * Maps a file name to a media type in two steps that callers can chain: file_name_extension cuts
 * out the extension, and media_type_for_extension looks it up in a fixed table. Neither step
 * reports an error, as an unusable name ends up as the generic byte type.
 */
#include "common/media_types.h"

#include <array>
#include <utility>

#include "common/ascii.h"

namespace tavorin {
namespace {

// Audio and video first (what recordings are), then the usual documents and
// images. Extensions the table does not know, amr among them, are plain bytes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 36> kTypes = {{
    {"wav", "audio/wav"},        {"wave", "audio/wav"},      {"mp3", "audio/mpeg"},        {"mpga", "audio/mpeg"},
    {"m4a", "audio/m4a"},        {"aac", "audio/aac"},       {"flac", "audio/flac"},       {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},        {"opus", "audio/ogg"},      {"aif", "audio/aiff"},        {"aiff", "audio/aiff"},
    {"wma", "audio/x-ms-wma"},   {"mid", "audio/midi"},      {"mp4", "video/mp4"},         {"m4v", "video/mp4"},
    {"mpeg", "video/mpeg"},      {"mpg", "video/mpeg"},      {"webm", "video/webm"},       {"mov", "video/quicktime"},
    {"mkv", "video/x-matroska"}, {"avi", "video/x-msvideo"}, {"txt", "text/plain"},        {"md", "text/markdown"},
    {"csv", "text/csv"},         {"html", "text/html"},      {"json", "application/json"}, {"pdf", "application/pdf"},
    {"zip", "application/zip"},  {"xml", "application/xml"}, {"png", "image/png"},         {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},      {"gif", "image/gif"},       {"webp", "image/webp"},       {"svg", "image/svg+xml"},
}};

}  // namespace

// The table keys are lower case, so only the argument needs folding before the exact comparison.
// The extension comes without its dot: ".wav" would match nothing.
std::string media_type_for_extension(std::string_view extension) {
  std::string lower = ascii_lowercase(extension);
  for (const auto& [ext, type] : kTypes)
    if (ext == lower) return std::string(type);
  return kOctetStream;
}

// The result is a view into file_name and must not outlive it. "a.tar.GZ" gives "GZ", with its
// case kept.
std::string_view file_name_extension(std::string_view file_name) {
  size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  // For a name ending in a dot, dot + 1 equals the size, which substr accepts and answers with an
  // empty view.
  return file_name.substr(dot + 1);
}

}  // namespace tavorin
