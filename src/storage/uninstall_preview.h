// What an uninstall would touch: where the program, its configuration and its
// data live, which parts the wizard can remove (with their sizes), which storage
// locations lie outside the default folder, and the steps left to the user.
// It only reads and measures; the purge deletes.
//
// Linux has no registry entry naming an uninstaller, so the preview never has an
// uninstall command: the program is removed by the user after the wizard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"

namespace tavorin::storage {

inline constexpr const char* kTranscriptionModelsFolder = "transcription_models";
inline constexpr const char* kNoDefaultWorkspaceDb = "No default workspace database found.";
inline constexpr const char* kNoDefaultFilesDb = "No default files database found.";
inline constexpr const char* kApplicationRemovedManually = "Removed manually after the wizard completes.";
inline constexpr const char* kModelsNotRemoved =
    "Not removed automatically. Delete manually from the app data folder if needed.";
inline constexpr const char* kSignInDataNotRemoved =
    "Not removed automatically. Sign out or clear credentials manually if needed.";

struct UninstallLocations {
  std::filesystem::path app_config_dir;  // C
  std::filesystem::path app_data_dir;    // A
  std::filesystem::path executable_path;
};

// The registered uninstall command line; none on Linux.
std::optional<std::string> find_uninstall_command();

// Bytes of a file, or of everything below a folder. Links inside the folder
// count 0 and are never followed, so a link loop cannot recurse without end;
// unreadable entries count 0.
uint64_t directory_size(const std::filesystem::path& path);

// The UninstallPreview for these folders. Errors: those of loading storage.json
// and of resolving the storage locations (link left alone).
Result<Json> build_uninstall_preview(const UninstallLocations& where);

}  // namespace tavorin::storage
