#include "shell/ipc_parts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>

namespace tavorin::shell {

Result<UniqueFd> memory_file_with(std::span<const uint8_t> bytes) {
  UniqueFd fd(memfd_create("tavorin-ipc", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd.ok()) return fail("Could not create an IPC part: " + errno_text(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("Could not write an IPC part: " + errno_text(errno));
    done += static_cast<size_t>(n);
  }
  if (fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return fail("Could not seal an IPC part: " + errno_text(errno));
  return fd;
}

Result<std::vector<uint8_t>> read_part(int fd, uint64_t size) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) < size)
    return fail("Malformed IPC message.");
  std::vector<uint8_t> out(size);
  uint64_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("Malformed IPC message.");
    done += static_cast<uint64_t>(n);
  }
  return out;
}

}  // namespace tavorin::shell
