/*
 * Builds the JSON answer that describes an uninstall. build_uninstall_preview loads the storage
 * configuration, resolves the active paths from it and compares them with the default workspace
 * folder below the config folder. The two resulting flags choose the labels of the database parts
 * and decide what goes into customLocations. The database parts themselves describe the default
 * folder, even when the active storage is elsewhere. Nothing is kept between calls, so sizes and
 * paths are those found at the time of the call.
 */
#include "storage/uninstall_preview.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "storage/app_data_dir.h"
#include "storage/storage_config.h"
#include "storage/storage_paths.h"

namespace tavorin::storage {
namespace {

namespace fs = std::filesystem;

// File names on Linux are arbitrary bytes while JSON text must be UTF-8, so paths pass through
// here before they enter the preview.
std::string path_text(const fs::path& path) { return sanitize_utf8(path.native()); }

// stat follows links, so a link to a regular file counts as one; a folder, a missing file or a
// dangling link does not.
bool regular_file_at(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A missing file and an empty one both give 0, so callers cannot tell them apart by this value.
uint64_t file_size_or_zero(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

// Below the top level nothing is followed: a link (to a folder or a file) is an
// entry of its own and counts 0.
uint64_t folder_size(const fs::path& dir) {
  DIR* listing = ::opendir(dir.c_str());
  // A folder that cannot be opened adds nothing, and the sum goes on with its siblings.
  if (!listing) return 0;
  uint64_t total = 0;
  while (const dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    // Both names are real folders to lstat; without this skip the recursion would re-enter the
    // same folder without end.
    if (name == "." || name == "..") continue;
    fs::path child = dir / name;
    struct stat st;
    // lstat describes a link itself, so a link matches neither branch below. With stat, a link
    // back to a parent folder would be walked again and again.
    if (::lstat(child.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      total += folder_size(child);
    else if (S_ISREG(st.st_mode))
      total += static_cast<uint64_t>(st.st_size);
  }
  ::closedir(listing);
  return total;
}

// Climbs from the executable to the nearest ancestor ending in .app, in upper or lower case, and
// returns it as spelled. For /opt/Tavorin.APP/Contents/bin/tavorin the names tavorin, bin and
// Contents have no extension, then Tavorin.APP matches and /opt/Tavorin.APP is the answer.
std::optional<std::string> bundle_path(const fs::path& executable) {
  for (fs::path p = executable; !p.empty(); p = p.parent_path()) {
    std::string ext = p.extension().native();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".app") return path_text(p);
    // The parent of "/" is "/" again, so an absolute path never becomes empty and needs this exit.
    // A relative path ends through the loop condition.
    if (p == p.parent_path()) break;
  }
  return std::nullopt;
}

Json component(const char* id, const std::string& label, const std::string& description, uint64_t size, bool checked,
               bool removable, const char* disabled_reason) {
  Json c = {{"id", id},
            {"label", label},
            {"description", description},
            {"byteSize", size},
            {"checkedByDefault", checked},
            {"removable", removable}};
  // Without a reason the key is left out, not set to null; readers test for its presence.
  if (disabled_reason) c["disabledReason"] = disabled_reason;
  return c;
}

Json step(uint32_t number, const char* title, const char* detail) {
  return Json{{"stepNumber", number}, {"title", title}, {"detail", detail}};
}

// The six parts an uninstall touches, in their fixed order.
Json removable_components(const fs::path& c, const fs::path& a, const fs::path& d, bool workspace_at_default,
                          bool files_at_default, bool has_uninstaller) {
  // The bundle size covers the -wal and -shm files beside the database too. The tick below asks
  // for the main file, whereas the disabled reason asks for a bundle size of 0. A lone 5-byte
  // tavorin.db-wal therefore gives size 5, no tick and no reason.
  auto workspace_db = database_bundle_info(d, kWorkspaceDbFileName);
  auto files_db = database_bundle_info(d, kFilesDbFileName);
  fs::path storage_json = c / kStorageConfigFileName;
  fs::path models = a / kTranscriptionModelsFolder;
  Json components = Json::array();
  components.push_back(component("application", "Tavorin application",
                                 has_uninstaller
                                     ? "Launch the Windows uninstaller to remove Tavorin from this computer."
                                     : "Remove Tavorin with your system's package manager after this wizard finishes.",
                                 0, true, has_uninstaller, has_uninstaller ? nullptr : kApplicationRemovedManually));
  components.push_back(component(
      "workspace-db",
      workspace_at_default ? "Default workspace database (current)" : "Default workspace database (leftover copy)",
      workspace_db.absolute_path, workspace_db.byte_size, regular_file_at(d / kWorkspaceDbFileName), true,
      workspace_db.byte_size == 0 ? kNoDefaultWorkspaceDb : nullptr));
  components.push_back(component(
      "files-db", files_at_default ? "Default files database (current)" : "Default files database (leftover copy)",
      files_db.absolute_path, files_db.byte_size, regular_file_at(d / kFilesDbFileName), true,
      files_db.byte_size == 0 ? kNoDefaultFilesDb : nullptr));
  components.push_back(component("app-config", "Application settings", path_text(storage_json),
                                 file_size_or_zero(storage_json), true, true, nullptr));
  components.push_back(component("transcription-models", "Transcription models", path_text(models),
                                 directory_size(models), false, false, kModelsNotRemoved));
  components.push_back(
      component("sign-in-data", "Sign-in data / keychain",
                "Sign-in session and sync keys kept in the system keyring under the service app.tavorin.desktop.auth.",
                0, false, false, kSignInDataNotRemoved));
  return components;
}

Json complete_steps(bool has_uninstaller) {
  if (has_uninstaller)
    return Json::array({step(1, "Complete the Windows uninstaller",
                             "If the Tavorin uninstaller dialog is still open, follow the prompts to finish removing "
                             "the application.")});
  return Json::array(
      {step(1, "Remove the application", "Uninstall the Tavorin package with your system's package manager."),
       step(2, "Remove leftover data if needed",
            "Open the Tavorin data folder and delete anything you no longer need.")});
}

}  // namespace

// With no command, has_uninstaller is false throughout: the application part is not removable,
// installMethod is linuxUnknown and the two manual steps are answered.
std::optional<std::string> find_uninstall_command() { return std::nullopt; }

uint64_t directory_size(const fs::path& path) {
  struct stat st;
  // Unlike the entries below it, the top path is followed, so a models folder that is itself a
  // link is measured at its target.
  if (::stat(path.c_str(), &st) != 0) return 0;
  if (!S_ISDIR(st.st_mode)) return S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  return folder_size(path);
}

Result<Json> build_uninstall_preview(const UninstallLocations& where) {
  const fs::path& c = where.app_config_dir;
  const fs::path& a = where.app_data_dir;
  TAVORIN_TRY(auto config, load_storage_config(c));
  // kLeave keeps the active-workspace link as it is; a preview must not change which storage is
  // active.
  TAVORIN_TRY(auto paths, resolve_storage_paths(c, config, LinkHandling::kLeave));

  fs::path d = c / kDefaultWorkspaceFolder;
  auto uninstall_command = find_uninstall_command();
  // Folder equality as written, component by component; the disk is not consulted.
  bool workspace_at_default = fs::path(paths.workspace_root) == d;
  // The files database is configured as a file, so its parent is compared. A bare file name has an
  // empty parent and never counts as the default.
  fs::path files_folder = fs::path(paths.files_db_path).parent_path();
  bool files_at_default = !files_folder.empty() && files_folder == d;

  // The two checks are independent, so there can be zero, one or two entries. The workspace entry
  // carries a folder, the files entry the path of the database file.
  Json custom = Json::array();
  if (!workspace_at_default)
    custom.push_back({{"label", "Custom workspace"}, {"path", paths.workspace_root}, {"isActive", true}});
  if (!files_at_default)
    custom.push_back({{"label", "Custom files database"}, {"path", paths.files_db_path}, {"isActive", true}});

  Json components =
      removable_components(c, a, d, workspace_at_default, files_at_default, uninstall_command.has_value());
  Json steps = complete_steps(uninstall_command.has_value());

  // Keys are expected in the order they are added here; the test compares the whole sequence.
  // Optional keys are added only when they have a value.
  Json preview = {
      {"platform", "linux"},           {"installMethod", uninstall_command ? "windowsNsis" : "linuxUnknown"},
      {"appVersion", TAVORIN_VERSION}, {"appConfigDir", path_text(c)},
      {"appDataDir", path_text(a)},    {"appExecutablePath", path_text(where.executable_path)},
  };
  if (auto bundle = bundle_path(where.executable_path)) preview["appBundlePath"] = *bundle;
  preview["defaultWorkspaceDir"] = path_text(d);
  preview["defaultWorkspaceDb"] = to_json(database_bundle_info(d, kWorkspaceDbFileName));
  preview["defaultFilesDb"] = to_json(database_bundle_info(d, kFilesDbFileName));
  preview["isActiveWorkspaceAtDefault"] = workspace_at_default;
  preview["isActiveFilesDbAtDefault"] = files_at_default;
  preview["customLocations"] = std::move(custom);
  preview["components"] = std::move(components);
  preview["platformCompleteSteps"] = std::move(steps);
  if (uninstall_command) preview["windowsUninstallCommand"] = *uninstall_command;
  preview["primaryRevealPath"] = path_text(c);
  return preview;
}

}  // namespace tavorin::storage
