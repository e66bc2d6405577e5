/*
 * Turns the app config folder and the stored configuration into concrete database locations,
 * creating the folders on the way. At start-up, bootstrap and refresh both go through one routine:
 * under the configuration lock it loads the configuration, resolves it with link replacement and
 * clears leftovers, then offers the result to a process-wide holder. The first offer wins; readers
 * take the held value under the holder's mutex and get an error until one has been made.
 * Validation of a chosen folder is a separate path that never touches the holder: it judges the
 * text and then the real path before it creates or writes anything.
 */
#include "storage/storage_paths.h"

#include "common/json.h"
#include "common/private_files.h"
#include "common/random_name.h"
#include "storage/stale_temporaries.h"

#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

namespace tavorin::storage {
namespace {

namespace fs = std::filesystem;

struct Holder {
  // Guards the pointer only. What it points to is const, so a reader that copied the pointer may
  // use it after the mutex is released.
  std::mutex mutex;
  // Never changed in place: readers keep the value they were handed.
  std::shared_ptr<const StoragePaths> paths;
};

Holder& holder() {
  static Holder h;
  return h;
}

// Test and store happen under one lock, so of two concurrent offers exactly one is kept and the
// other is ignored without an error.
void offer_to_holder(const StoragePaths& paths) {
  std::lock_guard lock(holder().mutex);
  if (!holder().paths) holder().paths = std::make_shared<const StoragePaths>(paths);
}

// Linux paths are raw bytes. Text handed out goes through sanitize_utf8, while the file system
// calls keep using the unsanitized path.
std::string path_text(const fs::path& path) { return sanitize_utf8(path.native()); }

// Empty pieces are dropped: "//x/" gives {"x"}, while "/" and "" both give an empty list. The
// leading slash is lost too, so callers that care whether a path is absolute must look at the text
// themselves.
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Component-wise: is `inner` equal to `outer` or below it?
bool lies_inside(const std::string& inner, const std::string& outer) {
  // Without the slash comparison "/etc" and "etc" would match, because both split into the same
  // components.
  if (inner.empty() || outer.empty() || (inner[0] == '/') != (outer[0] == '/')) return false;
  auto a = components(outer), b = components(inner);
  // The size test must come first, as std::equal reads as many elements from b as a has. Whole
  // components are compared, so "/lib64" is not inside "/lib".
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// A path whose ".." climbs past its start cannot be normalized and is then used as it stands.
std::string normalized_or_same(const std::string& path) {
  auto n = normalize_storage_path(path);
  return n ? *n : path;
}

Status create_dirs(const fs::path& dir, const char* prefix) {
  if (auto made = create_private_directories(dir); !made) return fail(prefix + made.error());
  return ok_status();
}

// A stored folder that is not absolute would be taken relative to whatever the
// working directory of this launch happens to be.
Result<std::string> stored_directory(const std::string& stored, const char* absolute_required) {
  if (stored.empty() || stored[0] != '/') return fail(absolute_required + sanitize_utf8(stored));
  return normalize_storage_path(stored);
}

// Removes whatever stands at the link path without following it: a file or a
// link is unlinked, an empty folder removed; a folder with content stays (and
// the link then fails with the system's text).
void clear_link_path(const fs::path& link) {
  struct stat st;
  // lstat examines the link itself, so a dangling link still counts as present and gets removed.
  if (::lstat(link.c_str(), &st) != 0) return;
  if (::unlink(link.c_str()) != 0) ::rmdir(link.c_str());
}

Status make_link(const fs::path& link, const std::string& target) {
  if (::symlink(target.c_str(), link.c_str()) != 0)
    return fail(std::string("Could not link custom workspace directory: ") + std::strerror(errno));
  return ok_status();
}

// Full Unicode lower case, one code point at a time.
std::string lower_case(const std::string& text) {
  // Created once and kept for the life of the process. If the locale cannot be had, only A to Z
  // are lowered and bytes of 0x80 and above are copied unchanged.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80 || !utf8) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
      continue;
    }
    // Decoding trusts the lead byte, so the input must already be valid UTF-8; the caller
    // sanitizes first. For C3 89, n is 2 and cp starts as 0x03, then (3 << 6) | 0x09 gives 0xC9,
    // which is lowered to 0xE9.
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    uint32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < n && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    cp = static_cast<uint32_t>(towlower_l(static_cast<wint_t>(cp), utf8));
    append_utf8(out, cp);
    i += n;
  }
  return out;
}

// The root and the system trees: accepted by the word list, yet nowhere a user's
// databases belong (and tests run as root, where writing there would succeed).
// Removable drives mount below /run/media (a folder per user, then one per
// drive), so a folder there is the user's own; the rest of /run is the system's.
bool is_system_tree(const std::string& normalized) {
  static const char* const kTrees[] = {"/etc", "/proc", "/sys", "/dev", "/boot", "/run", "/lib", "/lib64", "/var/lib"};
  // The root has no components and so lies inside none of the listed trees; it needs its own test.
  if (normalized == "/") return true;
  // Must run before the loop, where "/run" would refuse these folders. "/run/media" itself is
  // still refused.
  if (lies_inside(normalized, "/run/media") && normalized != "/run/media") return false;
  for (const char* tree : kTrees)
    if (lies_inside(normalized, tree)) return true;
  return false;
}

Status write_test(const fs::path& dir) {
  fs::path probe = dir / (std::string(kWriteTestPrefix) + "-" + random_hex_name(8));
  // With O_CREAT, O_EXCL makes open fail if anything, even a dangling link, already has this name,
  // so an existing file is never written to or unlinked below.
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::string("Directory is not writable: ") + std::strerror(errno));
  ssize_t n = ::write(fd, "ok", 2);
  // errno is saved before close and unlink can change it. A short write sets no errno and is
  // reported as EIO.
  int error = n == 2 ? 0 : (n < 0 ? errno : EIO);
  ::close(fd);
  ::unlink(probe.c_str());
  if (error) return fail(std::string("Directory is not writable: ") + std::strerror(error));
  return ok_status();
}

// Under the storage.json lock, so no relocation of another process on this
// profile is copying while our leftovers are cleared.
Result<StoragePaths> resolve_at_start(const fs::path& config_dir) {
  std::optional<StoragePaths> resolved;
  TAVORIN_CHECK(with_storage_config_lock(config_dir, [&]() -> Status {
    TAVORIN_TRY(auto config, load_storage_config(config_dir));
    TAVORIN_TRY(auto paths, resolve_storage_paths(config_dir, config, LinkHandling::kReplace));
    // Comes after the resolution because the folders to clear are taken from its result.
    remove_stale_temporaries(config_dir, {paths.workspace_root, fs::path(paths.files_db_path).parent_path()});
    resolved = std::move(paths);
    return ok_status();
  }));
  // The caller gets the fresh result even when the holder keeps an earlier one.
  offer_to_holder(*resolved);
  return *resolved;
}

// The nearest folder of `path` that exists, with links resolved, followed by
// the components that do not exist yet.
std::string real_path_of_nearest_existing(const std::string& path) {
  // Walks upwards until realpath succeeds, collecting the missing names in `rest`. If /home/me/x
  // links to /dev/shm, then /home/me/x/a/b fails twice, `rest` becomes a/b, and the answer is
  // /dev/shm/a/b.
  fs::path existing(path), rest;
  while (!existing.empty()) {
    if (char* real = ::realpath(existing.c_str(), nullptr)) {
      fs::path resolved = fs::path(real) / rest;
      std::free(real);
      return normalized_or_same(resolved.lexically_normal().native());
    }
    // The parent of the root is the root itself, so without this stop the loop would not end if
    // realpath failed there.
    if (existing == existing.root_path()) break;
    rest = rest.empty() ? existing.filename() : existing.filename() / rest;
    existing = existing.parent_path();
  }
  return path;
}

}  // namespace

Json to_json(const DatabaseFileInfo& info) {
  return Json{{"filename", info.filename}, {"absolutePath", info.absolute_path}, {"byteSize", info.byte_size}};
}

Json to_json(const StoragePaths& p) {
  return Json{{"workspaceRoot", p.workspace_root},
              {"workspaceDbPath", p.workspace_db_path},
              {"filesDbPath", p.files_db_path},
              {"workspaceDbConnection", p.workspace_db_connection},
              {"filesDbConnection", p.files_db_connection},
              {"workspaceMode", p.workspace_mode},
              {"filesDatabaseMode", p.files_database_mode},
              {"workspaceDb", to_json(p.workspace_db)},
              {"filesDb", to_json(p.files_db)}};
}

fs::path app_config_dir() {
  // Without any home the folder is taken relative to the working directory.
  auto folder = app_folder(XdgFolder::kConfig);
  return folder ? std::move(folder).value() : fs::path(".") / kAppIdentifier;
}

Result<fs::path> resolve_app_config_dir() { return app_config_dir(); }

// For "/a/./b//c/../d" the list grows to a, b, c, loses c at "..", and ends as "/a/b/d". A
// relative path may shrink to an empty string, and ".." is applied to the text without asking
// where a link leads.
Result<std::string> normalize_storage_path(std::string_view path) {
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> kept;
  for (auto& part : components(path)) {
    if (part == ".") continue;
    if (part == "..") {
      if (kept.empty()) return fail(kPathEscapesRoot);
      kept.pop_back();
      continue;
    }
    kept.push_back(std::move(part));
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) out += (i ? "/" : "") + kept[i];
  return out;
}

std::string sqlite_connection_url(std::string_view path) { return "sqlite:" + std::string(path); }

DatabaseFileInfo database_file_info(const fs::path& db_path, const std::string& filename) {
  struct stat st;
  // Only regular files count; a missing database or a folder of that name gives 0, not an error.
  uint64_t size = ::stat(db_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  return {filename, path_text(db_path), size};
}

DatabaseFileInfo database_bundle_info(const fs::path& folder, const std::string& filename) {
  fs::path file = folder / filename;
  auto info = database_file_info(file, filename);
  // In WAL mode SQLite keeps recent pages in "-wal" until a checkpoint, so the main file alone can
  // understate the size. A missing companion adds 0.
  for (const char* suffix : {"-wal", "-shm"})
    info.byte_size += database_file_info(file.native() + suffix, filename).byte_size;
  return info;
}

// Works in three stages: `w` is the workspace folder, `d` the folder through which the workspace
// database is reached (`w` or the link), and `f` the files database folder. The first failing step
// ends the call; folders created before it remain.
Result<StoragePaths> resolve_storage_paths(const fs::path& a, const StorageConfig& config, LinkHandling links) {
  TAVORIN_CHECK(create_dirs(a, "Could not create app config directory: "));

  std::string w;
  if (config.workspace.mode == WorkspaceMode::kCustom) {
    if (!config.workspace.custom_directory) return fail(kWorkspaceDirNotConfigured);
    TAVORIN_TRY(w, stored_directory(*config.workspace.custom_directory, kWorkspaceDirNotAbsolute));
  } else {
    w = (a / kDefaultWorkspaceFolder).native();
  }

  fs::path d;
  // Both sides are normalized so that spellings such as "mine/./x/.." compare properly. A folder
  // inside is used directly, and an existing link is left as it is.
  if (lies_inside(normalized_or_same(w), normalized_or_same(a.native()))) {
    TAVORIN_CHECK(create_dirs(w, "Could not create workspace directory: "));
    d = w;
  } else {
    fs::path link = a / kActiveWorkspaceLink;
    // symlink never overwrites, so the old entry has to go before the new link can be made.
    if (links == LinkHandling::kReplace) clear_link_path(link);
    TAVORIN_CHECK(create_dirs(w, "Could not create custom workspace directory: "));
    if (links == LinkHandling::kReplace) {
      TAVORIN_CHECK(make_link(link, w));
    } else if (links == LinkHandling::kProve) {
      // A link under a random name in the same folder shows that one can be made there, while the
      // live link keeps its target.
      fs::path probe = a / (std::string(kActiveWorkspaceLink) + ".probe-" + random_hex_name(8));
      TAVORIN_CHECK(make_link(probe, w));
      ::unlink(probe.c_str());
    }
    // Unless the link was just replaced, it may still lead to another folder than `w`; the
    // workspace database size below is then read through that current target.
    d = link;
  }

  std::string f;
  if (config.files_database.mode == FilesDatabaseMode::kCustom) {
    if (!config.files_database.custom_directory) return fail(kFilesDirNotConfigured);
    TAVORIN_TRY(f, stored_directory(*config.files_database.custom_directory, kFilesDirNotAbsolute));
  } else {
    // The files database uses the folder itself, not the link: for /data/Work it is
    // /data/Work/tavorin_files.db, while the workspace database goes through active-workspace.
    f = w;
  }
  TAVORIN_CHECK(create_dirs(f, "Could not create files database directory: "));

  StoragePaths p;
  fs::path workspace_db = d / kWorkspaceDbFileName;
  fs::path files_db = fs::path(f) / kFilesDbFileName;
  p.workspace_root = sanitize_utf8(w);
  p.workspace_db_path = path_text(workspace_db);
  p.files_db_path = path_text(files_db);
  p.workspace_db_connection = sqlite_connection_url(p.workspace_db_path);
  p.files_db_connection = sqlite_connection_url(p.files_db_path);
  p.workspace_mode = to_string(config.workspace.mode);
  p.files_database_mode = to_string(config.files_database.mode);
  // Sizes are a snapshot from the moment of resolution; held paths do not follow later growth.
  p.workspace_db = database_file_info(workspace_db, kWorkspaceDbFileName);
  p.files_db = database_file_info(files_db, kFilesDbFileName);
  return p;
}

Result<std::vector<std::string>> validate_storage_directory(std::string_view path) {
  if (path.empty() || path[0] != '/') return fail(kDirectoryNotAbsolute);
  TAVORIN_TRY(auto normalized, normalize_storage_path(path));
  // The words are searched anywhere in the lowered path, so a folder named "SystemNotes" is
  // refused as well.
  std::string lowered = lower_case(sanitize_utf8(normalized));
  for (const char* word : {"system", "windows", "/usr", "/bin", "/sbin"})
    if (lowered.find(word) != std::string::npos) return fail(kDirectoryNotAllowed);
  if (is_system_tree(normalized)) return fail(kDirectoryNotAllowed);
  // The text may reach a system folder through a link (/home/me/x -> /dev/shm):
  // the folder that would really be written is judged as well.
  std::string real = real_path_of_nearest_existing(normalized);
  for (const char* tree : {"/usr", "/bin", "/sbin"})
    if (lies_inside(real, tree)) return fail(kDirectoryNotAllowed);
  if (is_system_tree(real)) return fail(kDirectoryNotAllowed);

  // Cloud words never refuse a folder. The order of the list, not of the path, decides the order
  // of the warnings: "Dropbox/iCloud" warns about icloud first.
  std::vector<std::string> warnings;
  for (const char* word : {"icloud", "dropbox", "onedrive", "google drive", "google-drive"})
    if (lowered.find(word) != std::string::npos)
      warnings.push_back(std::string("This folder looks like a cloud-sync location (") + word +
                         "). Synced folders can corrupt SQLite databases.");

  struct stat st;
  // Follows links, so a link to a folder passes. Testing before the creation step gives an
  // existing file its own sentence instead of the system's text.
  if (::stat(normalized.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return fail(kNotADirectory);
  TAVORIN_CHECK(create_dirs(normalized, "Could not create directory: "));
  TAVORIN_CHECK(write_test(normalized));
  return warnings;
}

Result<StoragePaths> bootstrap_storage_paths() { return resolve_at_start(app_config_dir()); }

Result<StoragePaths> refresh_storage_paths() {
  TAVORIN_TRY(auto dir, resolve_app_config_dir());
  return resolve_at_start(dir);
}

Result<StoragePaths> current_storage_paths() {
  TAVORIN_TRY(auto held, held_storage_paths());
  // The copy is made after the mutex is released; `held` keeps the value alive meanwhile.
  return *held;
}

Result<std::shared_ptr<const StoragePaths>> held_storage_paths() {
  std::lock_guard lock(holder().mutex);
  if (!holder().paths) return fail(kPathsNotInitialized);
  return holder().paths;
}

namespace testing_hooks {
void replace_held_storage_paths(std::optional<StoragePaths> paths) {
  std::lock_guard lock(holder().mutex);
  // Only the pointer is swapped, so readers holding the former value can go on using it.
  holder().paths = paths ? std::make_shared<const StoragePaths>(std::move(*paths)) : nullptr;
}
}  // namespace testing_hooks

}  // namespace tavorin::storage
