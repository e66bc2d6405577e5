#include "lib/updater/atomic_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tavorin::lib {
namespace {

Error install_failure(const std::string& step) {
  return fail("Could not install the update: " + step + ": " + std::strerror(errno));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  struct stat old_file;
  if (::stat(target.c_str(), &old_file) != 0) return install_failure("read " + target.string());
  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return install_failure("create a file beside " + target.string());
  auto abandon = [&](const std::string& step) {
    Error error = install_failure(step);
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  };
  if (!write_all(fd, bytes)) return abandon("write " + temp);
  if (::fchmod(fd, old_file.st_mode & 07777) != 0) return abandon("set the permissions of " + temp);
  if (::fsync(fd) != 0) return abandon("flush " + temp);
  if (::close(fd) != 0) {
    Error error = install_failure("close " + temp);
    ::unlink(temp.c_str());
    return error;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    Error error = install_failure("replace " + target.string());
    ::unlink(temp.c_str());
    return error;
  }
  // The rename itself is durable only once the folder is flushed.
  int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ok_status();
}

}  // namespace tavorin::lib
