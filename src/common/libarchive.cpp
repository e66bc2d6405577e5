/*
 * Fills a table of libarchive function pointers from a library opened at run time, and keeps that
 * table for the life of the process. load_libarchive is the way in: its first call runs
 * open_libarchive, which opens the library, looks up one function after another and gives up at
 * the first failure. Later calls get the stored outcome without opening anything again.
 */
#include "common/libarchive.h"

#include "common/shared_library.h"

namespace tavorin {
namespace {

// The steps share one outcome: a table is handed back only when each lookup has succeeded, so code
// holding a successful result need not test members for null. A function added to the struct needs
// a line here too, or its pointer stays null in a table that reports success.
Result<Libarchive> open_libarchive() {
  TAVORIN_TRY(SharedLibrary library, SharedLibrary::open(TAVORIN_LIBARCHIVE_SONAME));
  Libarchive table;
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_new));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_free));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_support_filter_all));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_support_filter_gzip));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_support_format_tar));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_support_format_gnutar));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_support_format_zip));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_open_fd));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_open_memory));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_next_header));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_data));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_read_data_block));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_error_string));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_write_disk_new));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_write_disk_set_options));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_write_header));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_write_data_block));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_write_finish_entry));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_write_close));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_write_free));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_entry_pathname));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_entry_hardlink));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_entry_symlink));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_entry_filetype));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_entry_perm));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_entry_size));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_entry_size_is_set));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_entry_set_pathname));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_entry_set_hardlink));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, archive_entry_set_perm));
  return table;
}

}  // namespace

const Result<Libarchive>& load_libarchive() {
  // A function-local static is initialised once, and threads arriving meanwhile wait for it. A
  // failure is stored just like a table, so installing the library later has no effect until the
  // process restarts.
  static const Result<Libarchive> loaded = open_libarchive();
  return loaded;
}

}  // namespace tavorin
