// Replacing a file so that a crash or power cut leaves either the old content or
// the new, never a torn or empty file: write a fresh temporary name in the same
// folder, flush it, rename it over the target, then flush the folder so the new
// name itself is on disk.
//
// Errors are the system's sentence alone (errno_text); callers add their prefix.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "common/result.h"

namespace tavorin {

struct DurableWriteOptions {
  mode_t mode = 0644;  // before the umask
};

// Writes `bytes` to a temporary file beside `target` and moves it into place.
// The temporary file is removed when any step fails.
Status write_file_durably(const std::filesystem::path& target, std::string_view bytes,
                          const DurableWriteOptions& options = {});

// Moves an already written `temporary` over `target` (same folder): flushes the
// file, renames it, flushes the folder. The temporary file is left for the
// caller to remove when this fails.
Status rename_durably(const std::filesystem::path& temporary, const std::filesystem::path& target);

// Flushes a file or a folder (a folder's flush makes its entries durable).
Status sync_file(const std::filesystem::path& path);
Status sync_folder(const std::filesystem::path& folder);

namespace testing_hooks {
// Runs after each successful flush, with the path flushed; tests check that a
// write flushed its file and its folder.
inline std::function<void(const std::filesystem::path&)> after_durable_sync;
// Runs between the flush of the temporary file and the rename.
inline std::function<void()> before_durable_rename;
}  // namespace testing_hooks

}  // namespace tavorin
