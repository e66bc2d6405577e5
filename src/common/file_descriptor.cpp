/*
 * Closes a descriptor early by releasing it first, so the destructor cannot close it again.
 */
#include "common/file_descriptor.h"

#include <cerrno>
#include <cstring>

namespace tavorin {

int UniqueFd::close() {
  int fd = release();
  if (fd < 0) return 0;
  return ::close(fd) == 0 ? 0 : errno;
}

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace tavorin
