/*
 * Opens libargon2 on demand, resolves the two functions the table holds, and keeps the resulting
 * table or error for all later callers.
 */
#include "common/libargon2.h"

#include "common/shared_library.h"

namespace tavorin {
namespace {

Result<Libargon2> open_libargon2() {
  TAVORIN_TRY(SharedLibrary library, SharedLibrary::open(TAVORIN_LIBARGON2_SONAME));
  Libargon2 table;
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, argon2_ctx));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, argon2_error_message));
  return table;
}

}  // namespace

const Result<Libargon2>& load_libargon2() {
  // The returned reference stays valid because this static outlives the call.
  static const Result<Libargon2> loaded = open_libargon2();
  return loaded;
}

}  // namespace tavorin
