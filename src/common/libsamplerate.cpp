/*
 * Resolves the libsamplerate functions at run time into a table that is built once and shared by
 * all callers.
 */
#include "common/libsamplerate.h"

#include "common/shared_library.h"

namespace tavorin {
namespace {

// Stops at the first function that cannot be found, so a partly filled table is not handed out.
Result<Libsamplerate> open_libsamplerate() {
  TAVORIN_TRY(SharedLibrary library, SharedLibrary::open(TAVORIN_LIBSAMPLERATE_SONAME));
  Libsamplerate table;
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, src_new));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, src_delete));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, src_process));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, src_is_valid_ratio));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, src_strerror));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, src_short_to_float_array));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, src_float_to_short_array));
  return table;
}

}  // namespace

const Result<Libsamplerate>& load_libsamplerate() {
  // Holds either the table or the error, and neither is recomputed on later calls.
  static const Result<Libsamplerate> loaded = open_libsamplerate();
  return loaded;
}

}  // namespace tavorin
