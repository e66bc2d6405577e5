// Reads a multipart/form-data body the way a receiving service does, so fake
// peers can record the parts a client sent: names, file names (as they appear
// in the header, escapes and all), content types and bytes, in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::testing::fakes {

struct ReceivedPart {
  std::string name;
  std::optional<std::string> file_name;
  std::optional<std::string> content_type;
  std::string data;
};

// The parts of `body` under the boundary of `content_type` ("multipart/form-data;
// boundary=..."), or nullopt when the type is another or the body is malformed.
std::optional<std::vector<ReceivedPart>> parse_multipart_form(std::string_view content_type, std::string_view body);

}  // namespace tavorin::testing::fakes
