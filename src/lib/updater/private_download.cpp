/*
 * Collects a download in an unnamed temporary file and hands it back as one read-only view. Pieces
 * are appended first, and the file is mapped on the first request for its bytes. The object owns
 * the descriptor and the mapping; moving passes both on, and whichever object holds them last
 * releases them.
 */
#include "lib/updater/private_download.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace tavorin::lib {
namespace {

// Takes the text from errno, so it must be called directly after the failed step.
std::string cause(const std::string& step) { return step + ": " + std::strerror(errno); }

Error download_failure(const std::string& what) { return fail("Could not download the update: " + what); }

}  // namespace

Result<PrivateDownload> PrivateDownload::create() {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  if (error) dir = "/tmp";
  std::string name = (dir / "tavorin-update-XXXXXX").string();
  // mkstemp makes the file with mode 0600 and fails rather than open one
  // that exists, so no one else can have it open.
  int fd = ::mkstemp(name.data());
  if (fd < 0) return download_failure(cause("create a temporary file in " + dir.string()));
  ::unlink(name.c_str());
  // From here the file is reachable only through this descriptor; the system frees its space once
  // the descriptor and any mapping are gone.
  return PrivateDownload(fd);
}

PrivateDownload::PrivateDownload(PrivateDownload&& other) noexcept
    : fd_(other.fd_),
      size_(other.size_),
      mapping_(other.mapping_),
      mapped_(other.mapped_),
      failure_(std::move(other.failure_)) {
  // These two fields decide what release() frees, so resetting them leaves the other object
  // nothing to free. The mapping keeps its address, so a view taken before the move stays good
  // while the new owner lives.
  other.fd_ = -1;
  other.mapping_ = nullptr;
}

PrivateDownload& PrivateDownload::operator=(PrivateDownload&& other) noexcept {
  // Without this test, assigning an object to itself would release the very file it should keep.
  if (this == &other) return *this;
  release();
  fd_ = other.fd_;
  size_ = other.size_;
  mapping_ = other.mapping_;
  mapped_ = other.mapped_;
  failure_ = std::move(other.failure_);
  other.fd_ = -1;
  other.mapping_ = nullptr;
  return *this;
}

PrivateDownload::~PrivateDownload() { release(); }

void PrivateDownload::release() {
  // Uses the length given to mmap, which is kept apart from size_ because that one grows with each
  // append.
  if (mapping_) ::munmap(mapping_, mapped_);
  if (fd_ >= 0) ::close(fd_);
  mapping_ = nullptr;
  fd_ = -1;
}

bool PrivateDownload::append(std::string_view piece) {
  while (!piece.empty()) {
    ssize_t n = ::write(fd_, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = cause("write the temporary file");
      return false;
    }
    piece.remove_prefix(static_cast<size_t>(n));
    // Counted as each part lands, so after a failure size_ still tells how much was written.
    size_ += static_cast<size_t>(n);
  }
  return true;
}

// Call it after the last append: the length is fixed by the first mapping, and later calls return
// that same view.
Result<std::string_view> PrivateDownload::bytes() {
  // mmap refuses a length of zero, so an empty download is answered without one.
  if (size_ == 0) return std::string_view();
  if (!mapping_) {
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (mapped == MAP_FAILED) return download_failure(cause("read the temporary file"));
    mapping_ = mapped;
    mapped_ = size_;
  }
  return std::string_view(static_cast<const char*>(mapping_), mapped_);
}

}  // namespace tavorin::lib
