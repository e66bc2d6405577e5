/*
 * Wraps whisper.cpp through function pointers taken from a separately opened module, turning its
 * bare NULL and code answers into readable failures. Loading a model opens the module and installs
 * the log hook, so it has to come before any decoder is created; later calls fetch the same
 * function table without checking it. The link between a failing call and its reason is a
 * per-thread string: each entry point clears it, calls the library, and on failure takes what the
 * hook stored meanwhile.
 */
#include "transcription/whisper_engine.h"

#include <sched.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "transcription/libwhisper.h"

namespace tavorin::transcription {
namespace {

// Thread-local, so loads and decodes running in parallel cannot pick up each other's reasons.
thread_local std::string last_error_line;

std::mutex observer_mutex;
std::function<void(std::string_view)> log_observer;

// The observer is called with observer_mutex held, so it must not call set_whisper_log_observer
// itself.
void on_log(ggml_log_level level, const char* text, void*) {
  if (!text) return;
  std::string_view line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
  // Blank error lines are skipped so that a bare newline cannot wipe out the reason logged just
  // before it.
  if (level == GGML_LOG_LEVEL_ERROR && !line.empty()) last_error_line = line;
  std::lock_guard lock(observer_mutex);
  if (log_observer) log_observer(line);
}

// The speech module's functions, opened on the first model load, with the
// library's log routed through on_log. The failure names the module and why
// the loader could not open it.
Result<const Libwhisper*> open_recogniser() {
  const Result<Libwhisper>& loaded = load_libwhisper();
  if (!loaded) return loaded.take_error();
  static std::once_flag once;
  // Reached only when the module is open, so a failed load does not use up the flag.
  std::call_once(once, [&] { loaded->whisper_log_set(&on_log, nullptr); });
  return &*loaded;
}

// The module's functions where a model exists, so the module is open.
const Libwhisper& recogniser() { return *load_libwhisper(); }

// The recogniser's last error line on this thread, or `fallback`.
std::string recogniser_error(std::string fallback) {
  // A moved-from string has no guaranteed content; the clear makes it empty, so this reason cannot
  // be reported again for a later failure.
  std::string line = std::move(last_error_line);
  last_error_line.clear();
  return line.empty() ? fallback : line;
}

whisper_full_params decode_params(DecodeMode mode) {
  whisper_full_params params = recogniser().whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.greedy.best_of = 1;
  params.n_threads = whisper_thread_count();
  params.translate = false;
  // The library's default is English; unset means the spoken language is
  // detected, which "auto" asks for.
  params.language = "auto";
  // With true, whisper.cpp would stop after naming the language and produce no text.
  params.detect_language = false;
  params.suppress_blank = true;
  params.print_special = false;
  params.print_progress = false;
  params.print_realtime = false;
  params.print_timestamps = false;
  params.no_context = mode != DecodeMode::kStream;
  params.single_segment = mode == DecodeMode::kStream;
  if (mode == DecodeMode::kWarmUp) params.temperature_inc = 0.0f;
  return params;
}

}  // namespace

bool whisper_vulkan_built() {
#ifdef TAVORIN_WHISPER_VULKAN
  return true;
#else
  return false;
#endif
}

int whisper_thread_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts only cores this process may use: 2 allowed cores give 2 threads, 12
  // give 8.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 4;
  int cores = CPU_COUNT(&set);
  return cores <= 0 ? 4 : std::min(cores, 8);
}

WhisperModel::~WhisperModel() { recogniser().whisper_free(context_); }

Result<std::shared_ptr<WhisperModel>> load_whisper_model_file(const std::string& path, bool use_gpu) {
  TAVORIN_TRY(const Libwhisper* library, open_recogniser());
  last_error_line.clear();
  whisper_context_params params = library->whisper_context_default_params();
  params.use_gpu = use_gpu;
  params.flash_attn = false;
  params.gpu_device = 0;
  params.dtw_token_timestamps = false;
  whisper_context* context = library->whisper_init_from_file_with_params_no_state(path.c_str(), params);
  if (!context) return fail(recogniser_error("the model file could not be loaded"));
  return std::make_shared<WhisperModel>(context);
}

Result<WhisperDecoder> WhisperDecoder::create(std::shared_ptr<WhisperModel> model) {
  last_error_line.clear();
  whisper_state* state = recogniser().whisper_init_state(model->context());
  if (!state) return fail(recogniser_error("the decoder state could not be allocated"));
  return WhisperDecoder(std::move(model), state);
}

// The source is left with a null state, which its destructor skips, so the state is freed once.
WhisperDecoder::WhisperDecoder(WhisperDecoder&& other) noexcept
    : model_(std::move(other.model_)), state_(std::exchange(other.state_, nullptr)) {}

WhisperDecoder& WhisperDecoder::operator=(WhisperDecoder&& other) noexcept {
  if (this != &other) {
    // The old state goes before model_ is replaced, because that assignment may drop the last
    // reference to the model it was made on.
    if (state_) recogniser().whisper_free_state(state_);
    model_ = std::move(other.model_);
    state_ = std::exchange(other.state_, nullptr);
  }
  return *this;
}

WhisperDecoder::~WhisperDecoder() {
  // Runs before the members are destroyed, so the model is still alive while its state is freed.
  if (state_) recogniser().whisper_free_state(state_);
}

Result<std::vector<DecodedSegment>> WhisperDecoder::decode(std::span<const float> samples, DecodeMode mode) {
  const Libwhisper& library = recogniser();
  last_error_line.clear();
  whisper_full_params params = decode_params(mode);
  int code = library.whisper_full_with_state(model_->context(), state_, params, samples.data(),
                                             static_cast<int>(samples.size()));
  if (code != 0) return fail(recogniser_error("the decoder answered code " + std::to_string(code)));
  std::vector<DecodedSegment> segments;
  int count = library.whisper_full_n_segments_from_state(state_);
  // A negative count would turn into a huge size_t in reserve; the loop below simply does not run
  // for it.
  segments.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const char* text = library.whisper_full_get_segment_text_from_state(state_, i);
    // The times are whisper.cpp's units of 10 ms, handed over unscaled: 150 means 1.5 seconds.
    segments.push_back(DecodedSegment{text ? text : "", library.whisper_full_get_segment_t0_from_state(state_, i),
                                      library.whisper_full_get_segment_t1_from_state(state_, i)});
  }
  return segments;
}

void set_whisper_log_observer(std::function<void(std::string_view)> observer) {
  std::lock_guard lock(observer_mutex);
  log_observer = std::move(observer);
}

}  // namespace tavorin::transcription
