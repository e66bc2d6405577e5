// The functions of libsndfile: reading and writing WAV data.
//
// The library is opened on first use (common/shared_library.h). Each member
// carries the name and the type of the function it holds.
#pragma once

#include <sndfile.h>

#include "common/result.h"

namespace tavorin {

struct Libsndfile {
  decltype(&::sf_open_virtual) sf_open_virtual = nullptr;
  decltype(&::sf_open_fd) sf_open_fd = nullptr;
  decltype(&::sf_readf_short) sf_readf_short = nullptr;
  decltype(&::sf_write_short) sf_write_short = nullptr;
  decltype(&::sf_error) sf_error = nullptr;
  decltype(&::sf_strerror) sf_strerror = nullptr;
  decltype(&::sf_error_number) sf_error_number = nullptr;
  decltype(&::sf_close) sf_close = nullptr;
};

// Opens the library on the first call, from any thread; every call answers the
// same table, or the same failure naming the library or the missing function.
const Result<Libsndfile>& load_libsndfile();

}  // namespace tavorin
