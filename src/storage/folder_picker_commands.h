// The two folder pickers of the storage settings and the setup wizard. They only
// ask: the chosen path is checked later by the storage preview and apply
// commands, and nothing is created or stored here.
//
// The dialog itself runs on the window's main thread (the host's picker); the
// command waits for it on the blocking pool, so neither the task pool nor the
// event loop is held while the user chooses. Two calls show two dialogs.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::storage {

inline constexpr const char* kWorkspacePickerTitle = "Choose Workspace Folder";
inline constexpr const char* kFilesDatabasePickerTitle = "Choose Files Database Folder";
inline constexpr const char* kPickerFailed = "Could not open folder picker: ";

// No args. Answers the chosen folder's path (invalid UTF-8 replaced) or null
// when the dialog was cancelled. Error: "Could not open folder picker: " + why:
// the dialog or its background work failed, or the choice has no local path.
Result<Json> pick_workspace_directory(CommandCall& call);
// The same with the title "Choose Files Database Folder".
Result<Json> pick_files_database_directory(CommandCall& call);

}  // namespace tavorin::storage
