// A command's folder chooser: the dialog runs on the main thread while the
// command waits on the blocking pool, so neither the task pool nor the event
// loop is held while the user chooses.
#pragma once

#include <string>

#include "common/app.h"
#include "common/command.h"

namespace tavorin {

// Answers the chosen folder, nullopt when the user cancelled, or the cause of a
// failure (a dialog that broke, or a choice without a local path) as the error,
// for the command to put behind its own sentence.
FolderPick pick_folder_for(CommandCall& call, const std::string& title);

}  // namespace tavorin
