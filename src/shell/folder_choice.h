// What a folder chooser's answer means to a command. A choice is only usable
// when it has a local path: GTK also lets a user choose virtual and network
// locations (resource:, sftp:, smb: without a FUSE mount), and those must come
// back as a failure the user can read, never as a silent cancel.
#pragma once

#include <gtk/gtk.h>

#include "common/app.h"

namespace tavorin::shell {

inline constexpr const char* kNoLocalPath = "the chosen folder has no local path: ";

// `response` is the dialog's response id, `chosen` the file it holds (may be
// null). Accept with a local folder: its path; cancel or close: nullopt;
// anything else: the cause.
FolderPick folder_pick_from_response(gint response, GFile* chosen);

}  // namespace tavorin::shell
