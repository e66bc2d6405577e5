// Reading the byte parts of a bridge message. Bytes and long texts travel
// between the web process and this one as sealed memory files passed with the
// message (common/memory_file.h makes them), so a document's bytes are copied
// once on each side instead of being spelled out as JSON numbers and parsed back.
#pragma once

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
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

// The steps of a read, the same on both ends: the window reads the page's parts
// (read_part above), the web process module (page_extension/) the reply's. They
// are inline because the module is built apart from the core.
namespace part_reads {

// Faults in a buffer's whole pages in one call before it is filled: one page
// fault per 4 KiB costs more than the copy on a virtual machine. Only whole
// pages inside the buffer are touched, as a write of what is there would; a
// kernel without MADV_POPULATE_WRITE (before 5.14) refuses it and the fill
// faults as before.
inline void prefault(void* data, size_t size) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

// Only a regular file holding at least `size` bytes is read: a descriptor of
// another kind, or a file shorter than announced, is an error, never a fault.
inline bool holds_at_least(int fd, uint64_t size) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) >= size;
}

// Positioned reads, so a file that shrinks meanwhile ends in false.
inline bool read_exactly(int fd, void* into, uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, static_cast<char*>(into) + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace part_reads

}  // namespace tavorin::shell
