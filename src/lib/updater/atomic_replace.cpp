/*
 * Writes a file's new contents to a temporary file in the same folder, then renames it over the
 * target. The calls run in the order open, write as often as needed, commit. The object owns both
 * the descriptor and the temporary name, so dropping it at any step before the rename closes the
 * one and deletes the other.
 */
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

// Reads errno, so it has to run right after the call that failed, before another call can
// overwrite the cause.
Error install_failure(const std::string& step) {
  return fail("Could not install the update: " + step + ": " + std::strerror(errno));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 counts as a failure too, otherwise the loop could spin without making
    // progress.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

Result<ReplacementFile> ReplacementFile::open(const std::filesystem::path& target) {
  struct stat old_file;
  if (::stat(target.c_str(), &old_file) != 0) return install_failure("read " + target.string());
  // The file has to sit in the target's own folder because rename cannot cross file systems. For
  // "/opt/x/tavorin" the template is "/opt/x/.tavorin.update-XXXXXX", whose X's mkstemp overwrites
  // in place.
  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return install_failure("create a file beside " + target.string());
  // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100755
  // becomes 0755.
  return ReplacementFile(target, std::move(temp), fd, old_file.st_mode & 07777);
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), fd_(other.fd_), mode_(other.mode_) {
  // With no descriptor and no name left, the destructor of the moved-from object does nothing to
  // the file that now belongs to the new one.
  other.fd_ = -1;
  other.temp_.clear();
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

Status ReplacementFile::write(std::string_view bytes) {
  if (!write_all(fd_, bytes)) return install_failure("write " + temp_);
  return ok_status();
}

Status ReplacementFile::commit() {
  if (::fchmod(fd_, mode_) != 0) return install_failure("set the permissions of " + temp_);
  // The contents must reach the disk before the rename, or a crash could leave the target's name
  // on incomplete data.
  if (::fsync(fd_) != 0) return install_failure("flush " + temp_);
  int fd = fd_;
  // Given up before the close, so that the destructor does not close the same number again when
  // close reports an error.
  fd_ = -1;
  if (::close(fd) != 0) return install_failure("close " + temp_);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return install_failure("replace " + target_.string());
  // The temporary name no longer exists after the rename; clearing it keeps the destructor from
  // unlinking it.
  temp_.clear();
  // The rename itself is durable only once the folder is flushed.
  int dir = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  // The new file is already in place here, so a folder that cannot be opened or flushed does not
  // turn the result into an error.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ok_status();
}

Status replace_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  TAVORIN_TRY(ReplacementFile file, ReplacementFile::open(target));
  TAVORIN_CHECK(file.write(bytes));
  return file.commit();
}

}  // namespace tavorin::lib
