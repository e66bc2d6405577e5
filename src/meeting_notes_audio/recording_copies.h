// Working copies of stored recordings for the engines that take a file path:
// each copy lives alone in a fresh folder "tavorin-recordings-<uuid>" directly
// in the system temporary folder.
//
// That folder is shared with every local user, and the copy is a whole meeting,
// so a copy folder is created exclusively with mode 0700 (a name that already
// exists is never reused or followed) and its file is 0600. An hour of audio is
// about 115 MB, and no engine call holds its copy for a day: the user's own copy
// folders older than that are swept at start-up and before each new copy.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace tavorin::meeting_notes_audio {

inline constexpr std::string_view kRecordingCopyFolderPrefix = "tavorin-recordings-";
inline constexpr std::chrono::hours kRecordingCopyMaxAge{24};
inline constexpr const char* kCreateCopyFolderFailed = "Could not create temp recording directory: ";

// The system temporary folder ($TMPDIR, else /tmp). Error: "Could not create
// temp recording directory: " + cause.
Result<std::filesystem::path> recording_copy_root();

// Makes "<root>/tavorin-recordings-<new uuid v4>" with mode 0700; fails rather
// than reuse a name that exists. Error: "Could not create temp recording
// directory: " + cause.
Result<std::filesystem::path> create_recording_copy_folder(const std::filesystem::path& root);

// Removes, with their content, the folders directly in `root` named like a copy
// folder (the prefix and a UUID), owned by `owner`, not links, and last changed
// before now - kRecordingCopyMaxAge. Anything else is left alone, and a folder
// that cannot be removed is skipped. Answers how many went.
size_t sweep_stale_recording_copies(const std::filesystem::path& root, uid_t owner,
                                    std::chrono::system_clock::time_point now);

// The sweep of the process's own user in the system temporary folder; best
// effort, nothing is reported.
void sweep_stale_recording_copies();

}  // namespace tavorin::meeting_notes_audio
