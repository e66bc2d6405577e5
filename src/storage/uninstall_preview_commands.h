// The reading end of the uninstall wizard: the preview of what an uninstall
// would touch, for the program's real folders.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::storage {

// No args. Answers UninstallPreview for the real folders. Errors: "Could not
// resolve app config directory: ", "Could not resolve app data directory: ",
// "Could not resolve executable path: " (each + cause), and those of
// build_uninstall_preview. Runs inline in its task; measuring a large model
// folder takes a moment.
Result<Json> get_uninstall_preview(CommandCall& call);

}  // namespace tavorin::storage
