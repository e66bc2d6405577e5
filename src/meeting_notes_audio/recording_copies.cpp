/*
 * Makes the private folders that hold recording copies and removes old ones. Creation and sweep
 * share one name prefix, and the sweep accepts a folder only when a UUID follows it, so a change
 * to the naming must be made on both sides. The sweep first collects the stale names and then
 * deletes them; a folder it cannot examine or remove is passed over.
 */
#include "meeting_notes_audio/recording_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/file_descriptor.h"
#include "common/private_files.h"
#include "common/random_name.h"

namespace tavorin::meeting_notes_audio {
namespace {

namespace fs = std::filesystem;

bool is_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Only lowercase hex digits match, with dashes at 8, 13, 18 and 23. The version and variant
    // digits are not checked.
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool is_copy_folder_name(std::string_view name) {
  return name.starts_with(kRecordingCopyFolderPrefix) && is_uuid_text(name.substr(kRecordingCopyFolderPrefix.size()));
}

}  // namespace

Result<fs::path> recording_copy_root() {
  std::error_code ec;
  fs::path root = fs::temp_directory_path(ec);
  if (ec) return fail(kCreateCopyFolderFailed + ec.message());
  return root;
}

Result<fs::path> create_recording_copy_folder(const fs::path& root) {
  fs::path folder = root / (std::string(kRecordingCopyFolderPrefix) + random_uuid_v4());
  // mkdir fails on any existing entry, a link included, so the folder is ours alone.
  if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0) return fail(kCreateCopyFolderFailed + errno_text(errno));
  return folder;
}

size_t sweep_stale_recording_copies(const fs::path& root, uid_t owner, std::chrono::system_clock::time_point now) {
  DIR* dir = ::opendir(root.c_str());
  if (!dir) return 0;
  auto cutoff = std::chrono::system_clock::to_time_t(now - kRecordingCopyMaxAge);
  // Names are gathered first so that the directory is not changed while it is being read.
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!is_copy_folder_name(name)) continue;
    struct stat info {};
    // Examines the entry itself, so a link is seen as a link and fails the directory test below.
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // The cutoff is in whole seconds, and a folder changed exactly at it stays.
    if (!S_ISDIR(info.st_mode) || info.st_uid != owner || info.st_mtime >= cutoff) continue;
    stale.emplace_back(name);
  }
  ::closedir(dir);
  size_t removed = 0;
  for (const auto& name : stale) {
    std::error_code ec;
    // remove_all never follows a link inside the folder.
    if (fs::remove_all(root / name, ec) > 0 && !ec) ++removed;
  }
  return removed;
}

void sweep_stale_recording_copies() {
  auto root = recording_copy_root();
  if (root) sweep_stale_recording_copies(*root, ::geteuid(), std::chrono::system_clock::now());
}

}  // namespace tavorin::meeting_notes_audio
