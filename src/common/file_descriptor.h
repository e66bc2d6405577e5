// An owned file descriptor (closed once, when its owner ends) and the system's
// sentence for an errno value.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>

namespace tavorin {

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  // Closes now, answering close's errno (0 on success): a write is only known to
  // have reached the file once close succeeded.
  int close();

 private:
  int fd_;
};

// "No such file or directory" for ENOENT: the system's sentence, without a prefix.
std::string errno_text(int error);

}  // namespace tavorin
