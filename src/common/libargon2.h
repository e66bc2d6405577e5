// The functions of libargon2: deriving the sync key from a passphrase.
//
// The library is opened on first use (common/shared_library.h). Each member
// carries the name and the type of the function it holds.
#pragma once

#include <argon2.h>

#include "common/result.h"

namespace tavorin {

struct Libargon2 {
  decltype(&::argon2_ctx) argon2_ctx = nullptr;
  decltype(&::argon2_error_message) argon2_error_message = nullptr;
};

// Opens the library on the first call, from any thread; every call answers the
// same table, or the same failure naming the library or the missing function.
const Result<Libargon2>& load_libargon2();

}  // namespace tavorin
