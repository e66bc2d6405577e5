/*
 * Unpacks the program from a gzip-compressed tar archive held in memory and streams it to a
 * callback. Entries are read in order until the first regular file with the right name; its data
 * goes out in pieces under a size cap, and the rest of the archive is not read. libarchive is
 * reached through a table of functions that is loaded first, so a failed load ends the call before
 * any reading.
 */
#include "lib/updater/release_archive.h"

#include <memory>
#include <vector>

#include "common/libarchive.h"

namespace tavorin::lib {
namespace {

Error archive_failure(const std::string& cause) { return fail("Could not install the update: " + cause); }

// "tavorin" or "<one folder>/tavorin", without a "./" in front.
bool names_executable(std::string_view path) {
  while (path.substr(0, 2) == "./") path.remove_prefix(2);
  // The whole remaining path must match, so "tavorin.txt" does not count.
  if (path == kReleaseExecutableName) return true;
  size_t slash = path.find('/');
  // Only the first slash is looked at, so what follows it must be the bare name. "./rel/tavorin"
  // matches, "a/b/tavorin" leaves "b/tavorin" and does not, and "/tavorin" fails because its
  // folder part is empty.
  return slash != std::string_view::npos && slash > 0 && path.substr(slash + 1) == kReleaseExecutableName;
}

}  // namespace

// Pieces may already have been written when an error is returned, so the caller must use the
// output only after an ok status.
Status write_executable_from_release_archive(std::string_view bytes, uint64_t max_bytes,
                                             const std::function<Status(std::string_view)>& write) {
  const Result<Libarchive>& loaded = load_libarchive();
  if (!loaded) return archive_failure(loaded.error());
  const Libarchive& libarchive = *loaded;
  // The deleter comes from the loaded library, so every return below frees the reader.
  std::unique_ptr<archive, decltype(libarchive.archive_read_free)> reader(libarchive.archive_read_new(),
                                                                          libarchive.archive_read_free);
  if (!reader) return archive_failure("the archive reader could not start");
  // Only gzip and tar are switched on; an archive in another format is refused as unreadable.
  libarchive.archive_read_support_filter_gzip(reader.get());
  libarchive.archive_read_support_format_tar(reader.get());
  if (libarchive.archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    return archive_failure(std::string("the release archive does not read: ") +
                           libarchive.archive_error_string(reader.get()));
  archive_entry* entry = nullptr;
  for (;;) {
    int got = libarchive.archive_read_next_header(reader.get(), &entry);
    if (got == ARCHIVE_EOF) break;
    // A warning still leaves a usable entry, so only worse results stop the reading.
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN)
      return archive_failure(std::string("the release archive does not read: ") +
                             libarchive.archive_error_string(reader.get()));
    const char* name = libarchive.archive_entry_pathname(entry);
    // A folder or symbolic link with the right name is passed over. Asking for the next header
    // skips the data of an entry that was not read.
    if (!name || !names_executable(name) || libarchive.archive_entry_filetype(entry) != AE_IFREG) continue;
    // Refuses on the size stated in the header before anything is written. The header may state
    // none, so the bytes are counted below as well.
    if (libarchive.archive_entry_size_is_set(entry) &&
        static_cast<uint64_t>(libarchive.archive_entry_size(entry)) > max_bytes)
      return archive_failure("the program in the release archive is too large");
    uint64_t written = 0;
    std::vector<char> buffer(size_t{1} << 16);
    for (;;) {
      la_ssize_t n = libarchive.archive_read_data(reader.get(), buffer.data(), buffer.size());
      if (n < 0)
        return archive_failure(std::string("the release archive does not read: ") +
                               libarchive.archive_error_string(reader.get()));
      if (n == 0) break;
      written += static_cast<uint64_t>(n);
      // Tested before the piece is passed on, so the callback never receives more than max_bytes
      // in total. With a cap of 100000, a first piece of 65536 goes out and a second one of that
      // size is refused at 131072.
      if (written > max_bytes) return archive_failure("the program in the release archive is too large");
      TAVORIN_CHECK(write(std::string_view(buffer.data(), static_cast<size_t>(n))));
    }
    if (written == 0) return archive_failure("the program in the release archive is empty");
    return ok_status();
  }
  return archive_failure(std::string("the release archive holds no program named \"") + kReleaseExecutableName + "\"");
}

}  // namespace tavorin::lib
