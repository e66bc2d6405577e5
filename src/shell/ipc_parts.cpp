#include "shell/ipc_parts.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tavorin::shell {
namespace {

// Faults in a buffer's whole pages in one call before it is filled: one page
// fault per 4 KiB costs more than the copy on a virtual machine. A kernel
// without MADV_POPULATE_WRITE refuses it and the fill faults as before.
void prefault(void* data, size_t size) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

bool holds_at_least(int fd, uint64_t size) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) >= size;
}

bool read_exactly(int fd, char* into, uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, into + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<uint64_t>(n);
  }
  return true;
}

template <typename Bytes>
Result<Bytes> read_into(int fd, uint64_t size) {
  if (size > kMaxPartBytes || !holds_at_least(fd, size)) return fail(kMalformedMessage);
  Bytes out;
  out.reserve(size);
  prefault(out.data(), size);
  out.resize(size);
  if (!read_exactly(fd, reinterpret_cast<char*>(out.data()), size)) return fail(kMalformedMessage);
  return out;
}

}  // namespace

Result<std::vector<uint8_t>> read_part(int fd, uint64_t size) { return read_into<std::vector<uint8_t>>(fd, size); }

Result<std::string> read_text_part(int fd, uint64_t size) { return read_into<std::string>(fd, size); }

}  // namespace tavorin::shell
