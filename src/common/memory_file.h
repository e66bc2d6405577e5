// Sealed memory files: the form in which large byte values leave the process
// (the window's bridge hands them to the web process as they are).
//
// A writer appends to a new memory file piece by piece; sealing it forbids any
// later change in size or content, so a receiver may trust the bytes it reads.
// Writing through write(2) rather than through a mapping is deliberate: the
// kernel then allocates the file's pages itself, where a mapping would take one
// page fault per 4 KiB page, which costs far more than the copy on a VM.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/file_descriptor.h"
#include "common/result.h"

namespace tavorin {

struct SealedMemoryFile {
  UniqueFd fd;
  uint64_t size = 0;
};

class MemoryFileWriter {
 public:
  // Error: "Could not create an IPC part: " + cause.
  static Result<MemoryFileWriter> create();
  // Error: "Could not write an IPC part: " + cause.
  Status append(std::span<const uint8_t> bytes);
  // Error: "Could not seal an IPC part: " + cause.
  Result<SealedMemoryFile> seal() &&;

 private:
  explicit MemoryFileWriter(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
  uint64_t size_ = 0;
};

// A new sealed memory file holding `bytes`.
Result<SealedMemoryFile> sealed_memory_file_with(std::span<const uint8_t> bytes);
inline Result<SealedMemoryFile> sealed_memory_file_with(std::string_view text) {
  return sealed_memory_file_with(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace tavorin
