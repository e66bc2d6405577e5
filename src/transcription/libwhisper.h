// The functions of whisper.cpp, from the speech module the program ships beside
// itself (libtavorin-whisper.so: whisper.cpp with ggml, its CPU and Vulkan
// backends and their libraries, libvulkan and libgomp).
//
// The module is opened on the first decode (common/shared_library.h), so a
// program that never transcribes on the device never maps the recogniser or
// its libraries. Each member carries the name and the type of the function it
// holds, taken from whisper.h, which the program compiles against.
#pragma once

#include <whisper.h>

#include <filesystem>

#include "common/result.h"

namespace tavorin::transcription {

struct Libwhisper {
  decltype(&::whisper_log_set) whisper_log_set = nullptr;
  decltype(&::whisper_context_default_params) whisper_context_default_params = nullptr;
  decltype(&::whisper_init_from_file_with_params_no_state) whisper_init_from_file_with_params_no_state = nullptr;
  decltype(&::whisper_free) whisper_free = nullptr;
  decltype(&::whisper_init_state) whisper_init_state = nullptr;
  decltype(&::whisper_free_state) whisper_free_state = nullptr;
  decltype(&::whisper_full_default_params) whisper_full_default_params = nullptr;
  decltype(&::whisper_full_with_state) whisper_full_with_state = nullptr;
  decltype(&::whisper_full_n_segments_from_state) whisper_full_n_segments_from_state = nullptr;
  decltype(&::whisper_full_get_segment_text_from_state) whisper_full_get_segment_text_from_state = nullptr;
  decltype(&::whisper_full_get_segment_t0_from_state) whisper_full_get_segment_t0_from_state = nullptr;
  decltype(&::whisper_full_get_segment_t1_from_state) whisper_full_get_segment_t1_from_state = nullptr;
};

// $TAVORIN_WHISPER_MODULE, else libtavorin-whisper.so beside the executable,
// else ../lib/tavorin/libtavorin-whisper.so relative to it.
std::filesystem::path whisper_module_path();

// Opens the module on the first call, from any thread; every call answers the
// same table, or the same failure naming the module or the missing function.
const Result<Libwhisper>& load_libwhisper();

}  // namespace tavorin::transcription
