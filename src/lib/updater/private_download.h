// A download kept on disk instead of in memory, where no other user can read
// or change it: a temporary file made with mode 0600 and unlinked at once, so
// it has no name while the updater writes, checks and unpacks it, and nothing
// is left behind when the process ends at any point. Once complete it is read
// back through a read-only mapping.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/result.h"

namespace tavorin::lib {

class PrivateDownload {
 public:
  // Errors: "Could not download the update: " + the failed step and its cause.
  static Result<PrivateDownload> create();

  PrivateDownload(PrivateDownload&& other) noexcept;
  PrivateDownload& operator=(PrivateDownload&& other) noexcept;
  PrivateDownload(const PrivateDownload&) = delete;
  PrivateDownload& operator=(const PrivateDownload&) = delete;
  ~PrivateDownload();

  // Appends a piece; false when the disk refused it (`failure` says why).
  bool append(std::string_view piece);
  size_t size() const { return size_; }
  const std::string& failure() const { return failure_; }

  // The whole file, valid while this object lives. Errors: "Could not
  // download the update: " + the cause.
  Result<std::string_view> bytes();

 private:
  explicit PrivateDownload(int fd) : fd_(fd) {}
  void release();

  int fd_ = -1;
  size_t size_ = 0;
  void* mapping_ = nullptr;
  size_t mapped_ = 0;
  std::string failure_;
};

}  // namespace tavorin::lib
