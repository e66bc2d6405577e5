// Our own temporaries that a killed process leaves behind, and their removal.
//
// A save of storage.json writes ".storage.json.<16 hex>.tmp" beside it; a
// relocation copies each database into ".<name>.copy-<16 hex>" (with SQLite's
// journal beside it) in the destination folder. Both are renamed into place or
// removed by the process that made them, unless it is killed first. Only names
// of exactly these forms are ever removed.
//
// A relocation notes its destination folders in the app config folder before
// it copies and drops the note when it ends, so the next start finds the folders
// of a killed relocation even though no configuration names them.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavorin::storage {

inline constexpr const char* kRelocationNoteFileName = ".relocation-destinations";

// Whether `name` is one of our temporaries.
bool is_stale_config_temporary(std::string_view name);
bool is_stale_database_copy(std::string_view name);

// Removes the database copies in `folder`.
void remove_stale_database_copies(const std::filesystem::path& folder);

// At start: the storage.json temporaries of the app config folder, the database
// copies in `database_folders` and in the folders of a relocation note, then the
// note itself.
void remove_stale_temporaries(const std::filesystem::path& app_config_dir,
                              const std::vector<std::filesystem::path>& database_folders);

// The note of a relocation about to copy into `folders`, and its removal.
// Error: "Could not note relocation: " + cause.
Status note_relocation_destinations(const std::filesystem::path& app_config_dir,
                                    const std::vector<std::filesystem::path>& folders);
void clear_relocation_note(const std::filesystem::path& app_config_dir);

}  // namespace tavorin::storage
