// Reading a bridge message's part from its memory file, the same on both ends:
// the window reads the page's parts, the web process module (page_extension/)
// the reply's. Header only: the module is built apart from the core.
#pragma once

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace tavorin::shell::part_reads {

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

}  // namespace tavorin::shell::part_reads
