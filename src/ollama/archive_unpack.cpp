#include "ollama/archive_unpack.h"

#include <unistd.h>

#include <memory>
#include <vector>

#include "common/libarchive.h"

namespace tavorin::ollama {
namespace {

// Handles exist only once the library is loaded.
struct ReadDeleter {
  void operator()(archive* a) const { load_libarchive()->archive_read_free(a); }
};
struct WriteDeleter {
  void operator()(archive* a) const { load_libarchive()->archive_write_free(a); }
};

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = slash + 1;
  }
  return parts;
}

// A relative name with no ".." component and at least one real component.
bool is_safe_relative(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  auto parts = components(name);
  if (parts.empty()) return false;
  for (const auto& p : parts)
    if (p == "..") return false;
  return true;
}

// Whether a link at `entry` with relative `target` resolves inside the root.
bool link_stays_inside(const std::string& entry, const std::string& target) {
  if (target.empty() || target[0] == '/') return false;
  auto parts = components(entry);
  if (!parts.empty()) parts.pop_back();  // the link's own folder
  for (const auto& p : components(target)) {
    if (p == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else {
      parts.push_back(p);
    }
  }
  return true;
}

std::string error_of(archive* a, const char* fallback) {
  const char* text = load_libarchive()->archive_error_string(a);
  return text && *text ? text : fallback;
}

}  // namespace

Status unpack_archive_fd(int fd, const std::string& destination) {
  if (lseek(fd, 0, SEEK_SET) != 0) return fail("the archive file cannot be rewound");
  const Result<Libarchive>& loaded = load_libarchive();
  if (!loaded) return fail(loaded.error());
  const Libarchive& libarchive = *loaded;
  std::unique_ptr<archive, ReadDeleter> in(libarchive.archive_read_new());
  std::unique_ptr<archive, WriteDeleter> out(libarchive.archive_write_disk_new());
  if (!in || !out) return fail("libarchive could not make a handle");
  libarchive.archive_read_support_filter_all(in.get());
  libarchive.archive_read_support_format_tar(in.get());
  libarchive.archive_read_support_format_gnutar(in.get());
  libarchive.archive_read_support_format_zip(in.get());
  libarchive.archive_write_disk_set_options(
      out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  if (libarchive.archive_read_open_fd(in.get(), fd, 64 * 1024) != ARCHIVE_OK)
    return fail(error_of(in.get(), "the archive cannot be read"));

  const std::string root = destination + "/";
  for (;;) {
    archive_entry* entry = nullptr;
    int rc = libarchive.archive_read_next_header(in.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return fail(error_of(in.get(), "the archive is damaged"));

    const char* raw_name = libarchive.archive_entry_pathname(entry);
    std::string name = raw_name ? raw_name : "";
    if (!is_safe_relative(name)) return fail("the archive holds an unsafe entry name: " + name);
    const char* hardlink = libarchive.archive_entry_hardlink(entry);
    auto type = libarchive.archive_entry_filetype(entry);
    if (hardlink) {
      if (!is_safe_relative(hardlink)) return fail("the archive holds an unsafe link: " + name);
      libarchive.archive_entry_set_hardlink(entry, (root + hardlink).c_str());
    } else if (type == AE_IFLNK) {
      const char* target = libarchive.archive_entry_symlink(entry);
      if (!target || !link_stays_inside(name, target))
        return fail("the archive holds a link outside its folder: " + name);
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return fail("the archive holds an entry that is not a file or folder: " + name);
    }
    libarchive.archive_entry_set_perm(entry, libarchive.archive_entry_perm(entry) & 0755);
    libarchive.archive_entry_set_pathname(entry, (root + name).c_str());

    if (libarchive.archive_write_header(out.get(), entry) != ARCHIVE_OK)
      return fail(error_of(out.get(), "an entry cannot be written"));
    if (libarchive.archive_entry_size(entry) > 0 && type == AE_IFREG) {
      const void* block;
      size_t size;
      la_int64_t offset;
      for (;;) {
        int r = libarchive.archive_read_data_block(in.get(), &block, &size, &offset);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) return fail(error_of(in.get(), "the archive is damaged"));
        if (libarchive.archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK)
          return fail(error_of(out.get(), "a file cannot be written"));
      }
    }
    if (libarchive.archive_write_finish_entry(out.get()) != ARCHIVE_OK)
      return fail(error_of(out.get(), "an entry cannot be finished"));
  }
  if (libarchive.archive_write_close(out.get()) != ARCHIVE_OK)
    return fail(error_of(out.get(), "the folder cannot be finished"));
  return ok_status();
}

}  // namespace tavorin::ollama
