// The one adapter over whisper.cpp: loading a model file, decoder states on a
// loaded model, and one decode of float samples into our DecodedSegment list.
// Nothing else in the app calls the recogniser. Its functions come from the
// speech module (transcription/libwhisper.h), opened by the first model load:
// a module that cannot be opened fails that load, with the loader's reason.
//
// The library's own log is silenced (the app installs no log sink); the last
// error line it wrote on the calling thread is kept, because its functions
// answer only NULL or a code and that line says why.
//
// whisper.cpp can throw (a broken model file makes it index past a table);
// those exceptions pass through unchanged for the caller's boundary to answer.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "transcription/transcription_result.h"

struct whisper_context;
struct whisper_state;

namespace tavorin::transcription {

// Whether this build has the Vulkan backend (a GPU request in a build without it
// runs on the CPU).
bool whisper_vulkan_built();

// The recogniser's compute threads: the cores this process may run on, at most
// 8; 4 when that cannot be told.
int whisper_thread_count();

// A loaded model, shared by every decode on it (each with its own state).
class WhisperModel {
 public:
  explicit WhisperModel(whisper_context* context) : context_(context) {}
  ~WhisperModel();
  WhisperModel(const WhisperModel&) = delete;
  WhisperModel& operator=(const WhisperModel&) = delete;
  whisper_context* context() const { return context_; }

 private:
  whisper_context* context_;
};

// Loads a model file without a decoder state: `use_gpu` as given, flash
// attention off, GPU device 0, token-level alignment off. The failure is the
// recogniser's own account, or why the speech module could not be opened.
Result<std::shared_ptr<WhisperModel>> load_whisper_model_file(const std::string& path, bool use_gpu);

enum class DecodeMode {
  kWhole,   // a file or buffer: no text context carried, segments as found
  kStream,  // a live chunk: the state's text context runs on, one segment
  // As kWhole but without the fallback passes at higher temperatures: nothing
  // is sampled, so the state's random generators stay as a new state's.
  kWarmUp,
};

// A decoder state on a model; the model lives at least as long.
class WhisperDecoder {
 public:
  // The failure is the recogniser's account of why no state could be made.
  static Result<WhisperDecoder> create(std::shared_ptr<WhisperModel> model);
  WhisperDecoder(WhisperDecoder&&) noexcept;
  WhisperDecoder& operator=(WhisperDecoder&&) noexcept;
  ~WhisperDecoder();

  // Decodes all of `samples` in one call (greedy, language detected); the
  // failure is the recogniser's account.
  Result<std::vector<DecodedSegment>> decode(std::span<const float> samples, DecodeMode mode);

  const std::shared_ptr<WhisperModel>& model() const { return model_; }

 private:
  WhisperDecoder(std::shared_ptr<WhisperModel> model, whisper_state* state) : model_(std::move(model)), state_(state) {}
  std::shared_ptr<WhisperModel> model_;
  whisper_state* state_ = nullptr;
};

// Every log line of the library, for tests that must see which device a model
// was placed on; empty: none (the default).
void set_whisper_log_observer(std::function<void(std::string_view)> observer);

}  // namespace tavorin::transcription
