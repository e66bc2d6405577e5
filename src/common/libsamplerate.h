// The functions of libsamplerate: converting audio to the recording rate.
//
// The library is opened on first use (common/shared_library.h). Each member
// carries the name and the type of the function it holds.
#pragma once

#include <samplerate.h>

#include "common/result.h"

namespace tavorin {

struct Libsamplerate {
  decltype(&::src_new) src_new = nullptr;
  decltype(&::src_delete) src_delete = nullptr;
  decltype(&::src_process) src_process = nullptr;
  decltype(&::src_is_valid_ratio) src_is_valid_ratio = nullptr;
  decltype(&::src_strerror) src_strerror = nullptr;
  decltype(&::src_short_to_float_array) src_short_to_float_array = nullptr;
  decltype(&::src_float_to_short_array) src_float_to_short_array = nullptr;
};

// Opens the library on the first call, from any thread; every call answers the
// same table, or the same failure naming the library or the missing function.
const Result<Libsamplerate>& load_libsamplerate();

}  // namespace tavorin
