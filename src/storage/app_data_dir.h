// The app data folder: where per-user data that is not configuration lives (the
// speech models under "transcription_models"). On Linux it differs from the app
// config folder: $XDG_DATA_HOME (when absolute), else ~/.local/share, joined with
// the bundle identifier.
#pragma once

#include <filesystem>

#include "common/result.h"

namespace tavorin::storage {

// "Could not resolve app data directory: " + cause when no home can be found.
Result<std::filesystem::path> resolve_app_data_dir();

}  // namespace tavorin::storage
