#include "transcription/model_cache.h"

#include <filesystem>
#include <mutex>
#include <vector>

#include "common/utf8.h"
#include "transcription/local_models.h"
#include "transcription/prepared_decoder.h"

namespace tavorin::transcription {
namespace {

struct CachedModel {
  std::string value;
  bool use_gpu;
  std::shared_ptr<WhisperModel> model;
};

std::mutex cache_mutex;
// Never destroyed: the speech module was opened after this file's globals were
// made, so at exit its own globals end first, and freeing a model then would
// reach into a recogniser already torn down. The process's end frees it all.
std::vector<CachedModel>& cache = *new std::vector<CachedModel>();

std::shared_ptr<WhisperModel> find_cached(std::string_view value, bool use_gpu) {
  std::lock_guard lock(cache_mutex);
  for (const auto& entry : cache) {
    if (entry.value == value && entry.use_gpu == use_gpu) return entry.model;
  }
  return nullptr;
}

Result<std::shared_ptr<WhisperModel>> load(const std::string& path, bool use_gpu) {
  if (use_gpu) {
    auto on_gpu = load_whisper_model_file(path, true);
    if (on_gpu) return on_gpu;
    // No log sink is installed, so the GPU failure is not reported; the CPU
    // load decides the answer.
  }
  auto on_cpu = load_whisper_model_file(path, false);
  if (!on_cpu) return fail("Could not load Whisper model: " + on_cpu.error());
  return on_cpu;
}

}  // namespace

Result<std::shared_ptr<WhisperModel>> get_or_load_whisper_model(std::string_view value, bool use_gpu) {
  if (auto cached = find_cached(value, use_gpu)) return cached;
  auto model = find_local_model(value);
  if (!model) return fail(not_implemented_sentence(value));
  TAVORIN_TRY(auto folder, model_folder(*model));
  std::filesystem::path path = folder / model->filename;
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  if (ec) {
    return fail("Model weights not found at " + path.string() + ". Download `" + std::string(model->filename) +
                "` from `" + model_repository() + "` first.");
  }
  if (!is_valid_utf8(path.native())) return fail("Model path is not valid UTF-8");
  TAVORIN_TRY(auto loaded, load(path.native(), use_gpu));
  std::lock_guard lock(cache_mutex);
  cache.push_back(CachedModel{std::string(value), use_gpu, loaded});
  return loaded;
}

void clear_whisper_model_cache() {
  drop_prepared_decoder();
  std::lock_guard lock(cache_mutex);
  cache.clear();
}

}  // namespace tavorin::transcription
