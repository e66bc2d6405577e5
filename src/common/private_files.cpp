/*
 * Creates folders level by level, and empty files, by attempting the creation first and then
 * reading the error, so a path that another process creates meanwhile is handled like one that was
 * there before.
 */
#include "common/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/file_descriptor.h"

namespace tavorin {

Status create_private_directories(const std::filesystem::path& dir) {
  std::filesystem::path prefix;
  for (const auto& part : dir.lexically_normal()) {
    prefix /= part;
    if (part.empty() || part == "/") continue;
    if (::mkdir(prefix.c_str(), kPrivateFolderMode) == 0) continue;
    // Saved at once, because the stat call below may overwrite errno.
    int error = errno;
    struct stat st;
    if (error == EEXIST && ::stat(prefix.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      return fail(errno_text(ENOTDIR));
    }
    return fail(errno_text(error));
  }
  return ok_status();
}

Status create_private_file_if_missing(const std::filesystem::path& path) {
  // O_EXCL makes the existence check and the creation one step.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode));
  if (fd.ok() || errno == EEXIST) return ok_status();
  return fail(errno_text(errno));
}

}  // namespace tavorin
