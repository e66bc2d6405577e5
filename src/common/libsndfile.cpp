/*
 * Loads libsndfile when first asked and keeps its function pointers, or the reason they could not
 * be had, for the rest of the process.
 */
#include "common/libsndfile.h"

#include "common/shared_library.h"

namespace tavorin {
namespace {

// A single missing function fails the whole load, even for a caller that would not have used it.
Result<Libsndfile> open_libsndfile() {
  TAVORIN_TRY(SharedLibrary library, SharedLibrary::open(TAVORIN_LIBSNDFILE_SONAME));
  Libsndfile table;
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, sf_open_virtual));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, sf_open_fd));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, sf_readf_short));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, sf_write_short));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, sf_error));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, sf_strerror));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, sf_error_number));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, sf_close));
  return table;
}

}  // namespace

const Result<Libsndfile>& load_libsndfile() {
  // Callers may keep the reference, since the static is not rebuilt.
  static const Result<Libsndfile> loaded = open_libsndfile();
  return loaded;
}

}  // namespace tavorin
