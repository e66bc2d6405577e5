// A multipart/form-data body (RFC 7578) for the HTTP client: text and in-memory
// parts, and file parts streamed from disk as the request goes out.
//
//   http::Form form;
//   TAVORIN_TRY(auto file, http::FormFile::open(path));      // the OS's sentence on failure
//   form.add_file("file", std::move(file), "meeting.wav", "audio/wav");
//   form.add_text("model", "standard");
//   request.form = std::move(form);                          // boundary chosen by libcurl
//
// A file part holds the file open from the moment it is added, so a file that
// cannot be opened fails before anything is sent. Its declared length is the
// size its metadata gave when it was opened; without metadata it goes out
// without a length (chunked). A body is read once: a request sent again (after
// a refused token, say) builds a new form, which opens the file afresh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_descriptor.h"
#include "common/result.h"

namespace tavorin::http {

class FormFile {
 public:
  // Opens `path` for reading; the failure is the system's sentence for the
  // open alone ("No such file or directory", "Is a directory").
  static Result<std::shared_ptr<FormFile>> open(const std::filesystem::path& path);

  int fd() const { return fd_.get(); }
  std::optional<uint64_t> size() const { return size_; }

 private:
  FormFile(UniqueFd fd, std::optional<uint64_t> size) : fd_(std::move(fd)), size_(size) {}
  UniqueFd fd_;
  std::optional<uint64_t> size_;
};

struct FormPart {
  std::string name;
  std::optional<std::string> file_name;  // absent: no filename parameter
  std::string content_type;              // empty: no Content-Type of the part
  std::string data;                      // the bytes, unless `file` is set
  std::shared_ptr<FormFile> file;        // streamed from here when set
};

class Form {
 public:
  void add_text(std::string name, std::string value);
  void add_bytes(std::string name, std::string bytes, std::optional<std::string> file_name, std::string content_type);
  void add_file(std::string name, std::shared_ptr<FormFile> file, std::optional<std::string> file_name,
                std::string content_type);

  const std::vector<FormPart>& parts() const { return parts_; }

 private:
  std::vector<FormPart> parts_;
};

}  // namespace tavorin::http
