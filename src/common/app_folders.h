// The application's identity and the per-user folders it keeps its files in,
// resolved by one rule for every module (the window, storage, Ollama, the
// single-instance lock, the keyring).
//
// The XDG base-directory variables count only when they hold an absolute path: a
// relative one is invalid by that convention and would otherwise name a folder
// that moves with the working directory. Without one, the folder is the default
// below $HOME, and without $HOME below the account's home from the user database.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace tavorin {

// The bundle identifier: the name of the app's folders, and with ".auth" of its
// credential service.
inline constexpr char kAppIdentifier[] = "app.tavorin.desktop";
inline constexpr char kAppKeyringService[] = "app.tavorin.desktop.auth";

enum class XdgFolder { kConfig, kData, kCache };

inline constexpr std::string_view kNoHomeDirectory = "no home directory is known";

// $HOME when set and not empty, else the account's home directory.
Result<std::filesystem::path> home_folder();

// $XDG_CONFIG_HOME / $XDG_DATA_HOME / $XDG_CACHE_HOME when absolute, else
// ~/.config, ~/.local/share, ~/.cache. Fails only without any home (kNoHomeDirectory).
Result<std::filesystem::path> xdg_folder(XdgFolder which);

// xdg_folder(which) joined with the app identifier.
Result<std::filesystem::path> app_folder(XdgFolder which);

// $XDG_RUNTIME_DIR when absolute joined with the identifier, else
// /tmp/<identifier>-<uid>. Not created here.
std::filesystem::path app_runtime_folder();

}  // namespace tavorin
