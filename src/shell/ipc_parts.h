// Reading the byte parts of a bridge message. Bytes and long texts travel
// between the web process and this one as sealed memory files passed with the
// message (common/memory_file.h makes them), so a document's bytes are copied
// once on each side instead of being spelled out as JSON numbers and parsed back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

namespace tavorin::shell {

inline constexpr const char* kMalformedMessage = "Malformed IPC message.";
// No value the core stores is longer (SQLite's length limit is 10^9 bytes), so a
// larger part can only be an attempt to make this process allocate without end.
inline constexpr uint64_t kMaxPartBytes = uint64_t{1} << 30;

// Reads the `size` bytes a part of a message announced. The descriptor came from
// the web process: only a regular file that holds at least that many bytes is
// read, with positioned reads, so a file that shrinks meanwhile is an error and
// never a fault; nothing over kMaxPartBytes is read. Error: kMalformedMessage.
Result<std::vector<uint8_t>> read_part(int fd, uint64_t size);
// The same into a text (the call's JSON when it travels as a part).
Result<std::string> read_text_part(int fd, uint64_t size);

}  // namespace tavorin::shell
