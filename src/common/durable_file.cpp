/*
 * Writes a fresh file beside the target, then lets rename_durably flush it, rename it and flush
 * the folder, in that order. If the rename came before the file's flush, a crash could leave the
 * target's name on a file without its content. Up to the rename, a failure leaves the old target
 * in place.
 */
#include "common/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/file_descriptor.h"
#include "common/random_name.h"

namespace tavorin {
namespace {

namespace fs = std::filesystem;

// The flags narrow what may be opened: O_DIRECTORY makes sync_folder fail on anything but a
// folder.
Status sync_opened(const fs::path& path, int flags) {
  UniqueFd fd(::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return fail(errno_text(errno));
  if (::fsync(fd.get()) != 0) return fail(errno_text(errno));
  if (testing_hooks::after_durable_sync) testing_hooks::after_durable_sync(path);
  return ok_status();
}

// A bare name such as a.json has no parent path and lives in the current folder.
fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

Status write_all(int fd, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so it is reported as EIO instead of being retried forever.
    if (n <= 0) return fail(errno_text(n < 0 ? errno : EIO));
    written += static_cast<size_t>(n);
  }
  return ok_status();
}

}  // namespace

Status sync_file(const fs::path& path) { return sync_opened(path, 0); }
Status sync_folder(const fs::path& folder) { return sync_opened(folder, O_DIRECTORY); }

Status rename_durably(const fs::path& temporary, const fs::path& target) {
  TAVORIN_CHECK(sync_file(temporary));
  if (testing_hooks::before_durable_rename) testing_hooks::before_durable_rename();
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno_text(errno));
  // When this flush fails, the target already has the new content; only its durability is open.
  return sync_folder(folder_of(target));
}

Status write_file_durably(const fs::path& target, std::string_view bytes, const DurableWriteOptions& options) {
  fs::path temporary = folder_of(target) / ("." + target.filename().string() + "." + random_hex_name(8) + ".tmp");
  // O_EXCL and O_NOFOLLOW: the write can only ever land in a fresh file of its own.
  UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.mode));
  if (!fd.ok()) return fail(errno_text(errno));
  auto abandon = [&](Status failed) {
    ::unlink(temporary.c_str());
    return failed;
  };
  if (Status written = write_all(fd.get(), bytes); !written) return abandon(written);
  // Closed before the rename, so that a late write error still leaves the old target.
  if (int error = fd.close(); error != 0) return abandon(fail(errno_text(error)));
  if (Status moved = rename_durably(temporary, target); !moved) {
    // After a successful rename the temporary name is gone; unlinking it then is harmless.
    return abandon(moved);
  }
  return ok_status();
}

}  // namespace tavorin
