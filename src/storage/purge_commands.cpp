/*
 * Deletes the requested databases and settings by name relative to an opened folder descriptor, so
 * an examination and the unlink after it act on the same folder even if its path is swapped in
 * between. The purge command reads its flags, resolves the config folder and hands both to
 * purge_default_storage. Databases go first and the config last, because the workspace folder can
 * be removed only once it is empty. The first error ends the run, while an absent name just counts
 * as not removed.
 */
#include "storage/purge_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "storage/path_reveal.h"
#include "storage/storage_config.h"
#include "storage/storage_paths.h"
#include "storage/uninstall_preview.h"

namespace tavorin::storage {
namespace {

namespace fs = std::filesystem;

std::string path_text(const fs::path& path) { return sanitize_utf8(path.native()); }

// Owns one descriptor and closes it once: a move leaves -1 behind, so the temporaries that pass
// through optional and Result close nothing. Declaring the move constructor also rules out
// copying.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

Error delete_failed(const fs::path& path, int error) {
  return fail("Could not delete " + path_text(path) + ": " + std::strerror(error));
}

// The app config folder itself may be reached through a link (a linked
// ~/.config); nothing below it is.
Result<std::optional<Fd>> open_config_dir(const fs::path& c) {
  int fd = ::open(c.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<Fd>();
    return delete_failed(c, errno);
  }
  return std::optional<Fd>(Fd(fd));
}

// The real default workspace folder, opened without following a link; none when
// nothing (or no folder) is there. A link there is refused with `refusal`.
Result<std::optional<Fd>> open_default_workspace(const fs::path& c, const fs::path& folder, const char* refusal) {
  Error refused = fail(refusal + path_text(folder));
  // The comparison is lexical and touches no disk: with C = /a, /a/workspace passes but
  // /a/x/../workspace is refused, even where both name one folder.
  if (folder != c / kDefaultWorkspaceFolder) return refused;
  TAVORIN_TRY(auto config_dir, open_config_dir(c));
  if (!config_dir) return std::optional<Fd>();
  int fd = ::openat(config_dir->get(), kDefaultWorkspaceFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return std::optional<Fd>(Fd(fd));
  // Kept because the fstatat below may overwrite errno.
  int error = errno;
  struct stat st;
  // With O_DIRECTORY and O_NOFOLLOW a link can fail with ENOTDIR just as a plain file does, so the
  // entry is examined before that error is taken to mean no folder.
  if (::fstatat(config_dir->get(), kDefaultWorkspaceFolder, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    return refused;
  if (error == ENOENT || error == ENOTDIR) return std::optional<Fd>();
  return delete_failed(folder, error);
}

// Unlinks `name` in the folder when it is a regular file or a link; anything
// else (a folder of that name included) is left where it is.
Result<bool> unlink_file_or_link(const Fd& dir, const fs::path& dir_path, const std::string& name) {
  struct stat st;
  if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    return delete_failed(dir_path / name, errno);
  }
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
  if (::unlinkat(dir.get(), name.c_str(), 0) != 0) {
    if (errno == ENOENT) return false;
    return delete_failed(dir_path / name, errno);
  }
  return true;
}

// storage.json, the active-workspace link (only a link whose target exists) and
// the default workspace folder when it is empty.
Result<bool> delete_app_config(const fs::path& c) {
  TAVORIN_TRY(auto dir, open_config_dir(c));
  if (!dir) return false;
  TAVORIN_TRY(bool removed, unlink_file_or_link(*dir, c, kStorageConfigFileName));

  struct stat link_st, target_st;
  // The first call examines the entry itself and the second follows it; a dangling link fails the
  // second and stays.
  if (::fstatat(dir->get(), kActiveWorkspaceLink, &link_st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link_st.st_mode) &&
      ::fstatat(dir->get(), kActiveWorkspaceLink, &target_st, 0) == 0) {
    TAVORIN_TRY(bool link_removed, unlink_file_or_link(*dir, c, kActiveWorkspaceLink));
    removed = removed || link_removed;
  }

  struct stat d_st;
  if (::fstatat(dir->get(), kDefaultWorkspaceFolder, &d_st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(d_st.st_mode)) {
    // AT_REMOVEDIR gives rmdir behaviour, so a folder with content reports ENOTEMPTY or EEXIST and
    // stays without an error.
    if (::unlinkat(dir->get(), kDefaultWorkspaceFolder, AT_REMOVEDIR) == 0) {
      removed = true;
    } else if (errno != ENOTEMPTY && errno != EEXIST && errno != ENOENT) {
      return delete_failed(c / kDefaultWorkspaceFolder, errno);
    }
  }
  return removed;
}

}  // namespace

Json to_json(const PurgeResult& r) {
  return Json{{"deletedWorkspaceDb", r.deleted_workspace_db},
              {"deletedFilesDb", r.deleted_files_db},
              {"deletedAppConfig", r.deleted_app_config},
              {"message", kPurgeMessage}};
}

Result<bool> delete_database_bundle(const fs::path& c, const fs::path& folder, const std::string& name) {
  TAVORIN_TRY(auto dir, open_default_workspace(c, folder, kRefusingBundleOutsideDefault));
  if (!dir) return false;
  bool removed = false;
  // Each name is tried even when the one before it is absent, so a leftover -wal alone makes the
  // answer true. A failure at -wal leaves the main file already deleted.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    TAVORIN_TRY(bool one, unlink_file_or_link(*dir, folder, name + suffix));
    removed = removed || one;
  }
  return removed;
}

Result<PurgeResult> purge_default_storage(const fs::path& c, const PurgeRequest& request) {
  // The loaded value is dropped: the call only stops the purge when the config does not load.
  TAVORIN_CHECK(load_storage_config(c));
  fs::path d = c / kDefaultWorkspaceFolder;
  PurgeResult result;
  auto purge_bundle = [&](const char* name, bool& deleted) -> Status {
    // Opened here only for the check, so that a linked folder is refused with the general
    // sentence; delete_database_bundle opens it again and would answer with its own.
    TAVORIN_CHECK(open_default_workspace(c, d, kRefusingOutsideDefault));
    TAVORIN_TRY(deleted, delete_database_bundle(c, d, name));
    return ok_status();
  };
  if (request.workspace_db) TAVORIN_CHECK(purge_bundle(kWorkspaceDbFileName, result.deleted_workspace_db));
  if (request.files_db) TAVORIN_CHECK(purge_bundle(kFilesDbFileName, result.deleted_files_db));
  if (request.app_config) {
    TAVORIN_TRY(result.deleted_app_config, delete_app_config(c));
  }
  return result;
}

Result<Json> purge_default_storage_data_command(CommandCall& call) {
  Args args(call);
  // The three flags are read before anything is touched, so a missing one deletes nothing.
  PurgeRequest request;
  TAVORIN_TRY(request.workspace_db, args.required_bool("deleteWorkspaceDb"));
  TAVORIN_TRY(request.files_db, args.required_bool("deleteFilesDb"));
  TAVORIN_TRY(request.app_config, args.required_bool("deleteAppConfig"));
  TAVORIN_TRY(auto c, resolve_app_config_dir());
  TAVORIN_TRY(auto result, purge_default_storage(c, request));
  return to_json(result);
}

Result<Json> reveal_storage_path_command(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto path, args.required_string("path"));
  TAVORIN_CHECK(reveal_path(path, desktop_reveal_backend()));
  return Json(nullptr);
}

Result<Json> launch_app_uninstaller_command(CommandCall& call) {
  // Only a registered uninstaller would ever be started, and on Linux
  // find_uninstall_command never finds one: nothing is launched.
  return fail(kUninstallerNotFound);
}

}  // namespace tavorin::storage
