// Folders and files that hold the user's data are private to the user: folders
// the program creates get mode 0700 and files 0600, whatever the umask allows
// beyond that. Folders that already exist are left as they are.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "common/result.h"

namespace tavorin {

inline constexpr mode_t kPrivateFolderMode = 0700;
inline constexpr mode_t kPrivateFileMode = 0600;

// Creates `dir` and every missing level above it, each with kPrivateFolderMode.
// An existing folder (or a link to one) counts as created. Error: the system's
// sentence, e.g. "Not a directory".
Status create_private_directories(const std::filesystem::path& dir);

// Creates an empty file with kPrivateFileMode unless something already stands
// at `path` (then nothing changes). Never follows a link. Error: the system's sentence.
Status create_private_file_if_missing(const std::filesystem::path& path);

}  // namespace tavorin
