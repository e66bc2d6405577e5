/*
 * Prepares form parts for a request body and keeps them in the order they were added.
 * FormFile::open settles the descriptor and the size once, and the file part then shares that
 * FormFile instead of a path. Each add call appends one part: bytes with a null file, or a file
 * with empty bytes.
 */
#include "common/http_form.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace tavorin::http {

Result<std::shared_ptr<FormFile>> FormFile::open(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return fail(errno_text(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::shared_ptr<FormFile>(new FormFile(std::move(fd), std::nullopt));
  // A folder opens for reading on Linux; it is refused as its first read would be.
  if (S_ISDIR(info.st_mode)) return fail(errno_text(EISDIR));
  std::optional<uint64_t> size;
  // Only a regular file gets a size; a pipe or device opens too but keeps none, as its st_size
  // does not tell how much will be read.
  if (S_ISREG(info.st_mode)) size = static_cast<uint64_t>(info.st_size);
  return std::shared_ptr<FormFile>(new FormFile(std::move(fd), size));
}

void Form::add_text(std::string name, std::string value) {
  parts_.push_back(FormPart{std::move(name), std::nullopt, "", std::move(value), nullptr});
}

void Form::add_bytes(std::string name, std::string bytes, std::optional<std::string> file_name,
                     std::string content_type) {
  parts_.push_back(FormPart{std::move(name), std::move(file_name), std::move(content_type), std::move(bytes), nullptr});
}

void Form::add_file(std::string name, std::shared_ptr<FormFile> file, std::optional<std::string> file_name,
                    std::string content_type) {
  parts_.push_back(FormPart{std::move(name), std::move(file_name), std::move(content_type), "", std::move(file)});
}

}  // namespace tavorin::http
