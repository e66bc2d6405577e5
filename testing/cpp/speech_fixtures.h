// Fixtures of the speech tests: a private app data folder holding generated
// models, and WAV files of any layout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin::testing {

inline constexpr char kTinyModelValue[] = "local:openai-whisper-tiny";

// XDG_DATA_HOME points at a fresh folder for the life of the object, and the
// loaded-model cache is emptied on the way in and out, so no test sees another's
// models.
class SpeechDataHome {
 public:
  SpeechDataHome();
  ~SpeechDataHome();
  SpeechDataHome(const SpeechDataHome&) = delete;
  SpeechDataHome& operator=(const SpeechDataHome&) = delete;

  std::filesystem::path models_root() const;
  std::filesystem::path model_folder(const std::string& value) const;
  // Writes the model file of `value` (the generated test model by default);
  // answers its path.
  std::filesystem::path install_model(const std::string& value = kTinyModelValue);
  std::filesystem::path install_model_bytes(const std::string& value, const std::string& bytes);
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  fakes::ScopedEnv data_home_;
};

// The default generated test model (made once per process).
const std::string& test_model_bytes();

// A sine of `seconds` at `frequency`, peak `amplitude` (0..1) of full scale.
std::vector<int16_t> sine_samples(double seconds, double amplitude, uint32_t rate = 16000, double frequency = 440);

struct WavLayout {
  uint16_t channels = 1;
  uint32_t rate = 16000;
  uint16_t bits = 16;     // 8, 16, 24 or 32
  bool floating = false;  // 32-bit IEEE float
};

// A canonical RIFF/WAVE file of `frames` frames of a quiet ramp in that layout.
std::string wav_bytes(const WavLayout& layout, size_t frames);
// A 16-bit mono WAV file of the samples.
std::string wav_bytes(std::span<const int16_t> samples, uint32_t rate = 16000);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tavorin::testing
