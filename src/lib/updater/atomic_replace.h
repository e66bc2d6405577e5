// Replacing the installed executable with a verified release in one step: the
// new bytes go to a temporary file beside it, are flushed to disk, take the
// old file's permissions and are renamed over it, so a crash leaves either the
// old program or the new one, never a half-written file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.h"

namespace tavorin::lib {

// The new version of a file while it is written beside it: `commit` renames
// it over the target; dropped before that, it is removed.
class ReplacementFile {
 public:
  // Errors: "Could not install the update: " + the failed step and its cause.
  static Result<ReplacementFile> open(const std::filesystem::path& target);

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  Status write(std::string_view bytes);
  // Gives the new file the old one's permissions, flushes it and renames it
  // over the target. Errors as for open.
  Status commit();

 private:
  ReplacementFile(std::filesystem::path target, std::string temp, int fd, unsigned mode)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(fd), mode_(mode) {}

  std::filesystem::path target_;
  std::string temp_;
  int fd_ = -1;
  unsigned mode_ = 0;
};

// The same for bytes at hand. Errors: "Could not install the update: " + the
// failed step and its cause.
Status replace_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tavorin::lib
