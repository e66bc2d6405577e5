// The byte parts of a bridge message. Bytes and long texts travel between the
// web process and this one as sealed memory files passed with the message, so a
// document's bytes are copied once on each side instead of being spelled out as
// JSON numbers and parsed back.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/file_descriptor.h"
#include "common/result.h"

namespace tavorin::shell {

// A new memory file holding `bytes`, sealed against any change.
Result<UniqueFd> memory_file_with(std::span<const uint8_t> bytes);
inline Result<UniqueFd> memory_file_with(std::string_view text) {
  return memory_file_with(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Reads the `size` bytes a part of a message announced. The descriptor came from
// the web process: only a regular file that holds at least that many bytes is
// read, with positioned reads, so a file that shrinks meanwhile is an error and
// never a fault.
Result<std::vector<uint8_t>> read_part(int fd, uint64_t size);

}  // namespace tavorin::shell
