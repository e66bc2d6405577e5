/*
 * Collects bytes in an anonymous memory file and then freezes it. The order is create, any number
 * of appends, then seal, which uses up the writer.
 */
#include "common/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>

namespace tavorin {

Result<MemoryFileWriter> MemoryFileWriter::create() {
  // Without MFD_ALLOW_SEALING the kernel would refuse the seals added later.
  UniqueFd fd(memfd_create("tavorin-ipc", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd.ok()) return fail("Could not create an IPC part: " + errno_text(errno));
  return MemoryFileWriter(std::move(fd));
}

Status MemoryFileWriter::append(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked, so the loop continues from done. The explicit
    // offset leaves the descriptor's own position at the start.
    ssize_t n = ::pwrite(fd_.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("Could not write an IPC part: " + errno_text(n < 0 ? errno : ENOSPC));
    done += static_cast<size_t>(n);
  }
  // Moves on only after a full append, so a failed one leaves the recorded size unchanged.
  size_ += done;
  return ok_status();
}

Result<SealedMemoryFile> MemoryFileWriter::seal() && {
  if (fcntl(fd_.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return fail("Could not seal an IPC part: " + errno_text(errno));
  return SealedMemoryFile{std::move(fd_), size_};
}

Result<SealedMemoryFile> sealed_memory_file_with(std::span<const uint8_t> bytes) {
  TAVORIN_TRY(auto writer, MemoryFileWriter::create());
  TAVORIN_CHECK(writer.append(bytes));
  return std::move(writer).seal();
}

}  // namespace tavorin
