/*
 * Prepares what speech tests read from disk or memory. SpeechDataHome redirects the data home,
 * then turns a model value into a folder and file name through the transcription code's own
 * lookups. The generated model bytes are shared between installs. Both wav_bytes forms write the
 * same 44-byte header and then the samples; sine_samples makes input for the one that takes a
 * span.
 */
#include "testing/cpp/speech_fixtures.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "testing/cpp/whisper_test_model.h"
#include "transcription/local_models.h"
#include "transcription/model_cache.h"

namespace tavorin::testing {
namespace {

// Bytes go out in host order, which is the little-endian order WAV needs only on a little-endian
// machine.
void put_u16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void put_u32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

std::string wav_header(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t data_bytes) {
  std::string out = "RIFF";
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8
  // of the data chunk's header make 36.
  put_u32(out, 36 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, format);
  put_u16(out, channels);
  put_u32(out, rate);
  put_u32(out, rate * channels * bits / 8);
  put_u16(out, static_cast<uint16_t>(channels * bits / 8));
  put_u16(out, bits);
  out += "data";
  put_u32(out, data_bytes);
  return out;
}

}  // namespace

// dir_ is declared before data_home_, so the folder exists before the variable names it and
// outlives the override on the way out.
SpeechDataHome::SpeechDataHome() : dir_(fast_temp_base()), data_home_("XDG_DATA_HOME", dir_.path().string()) {
  transcription::clear_whisper_model_cache();
}

SpeechDataHome::~SpeechDataHome() { transcription::clear_whisper_model_cache(); }

std::filesystem::path SpeechDataHome::models_root() const {
  return dir_.path() / "app.tavorin.desktop" / "transcription_models";
}

std::filesystem::path SpeechDataHome::model_folder(const std::string& value) const {
  return models_root() / transcription::sanitize_model_dir_name(value);
}

std::filesystem::path SpeechDataHome::install_model(const std::string& value) {
  return install_model_bytes(value, test_model_bytes());
}

std::filesystem::path SpeechDataHome::install_model_bytes(const std::string& value, const std::string& bytes) {
  auto model = transcription::find_local_model(value);
  // An unknown value throws before any folder or file is created.
  if (!model) throw std::invalid_argument("not a model value: " + value);
  auto path = model_folder(value) / std::string(model->filename);
  // write_file does not create folders, so this must come first.
  std::filesystem::create_directories(path.parent_path());
  write_file(path, bytes);
  return path;
}

const std::string& test_model_bytes() {
  static const std::string bytes = whisper_test_model_bytes();
  return bytes;
}

std::vector<int16_t> sine_samples(double seconds, double amplitude, uint32_t rate, double frequency) {
  auto n = static_cast<size_t>(std::llround(seconds * rate));
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    // An amplitude of 1 peaks at 32767, the largest int16_t; a larger one would not fit.
    out[i] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * frequency * i / rate)));
  }
  return out;
}

std::string wav_bytes(const WavLayout& layout, size_t frames) {
  const uint32_t bytes_per_sample = layout.bits / 8;
  // A floating layout must keep bits at 32, since the loop appends 4 bytes per sample whatever
  // this size says.
  const auto data_bytes = static_cast<uint32_t>(frames * layout.channels * bytes_per_sample);
  std::string out = wav_header(layout.floating ? 3 : 1, layout.channels, layout.rate, layout.bits, data_bytes);
  for (size_t i = 0; i < frames * layout.channels; ++i) {
    // The ramp runs over interleaved samples, from 0 to 0.0099, and restarts every 100.
    double v = 0.01 * static_cast<double>(i % 100) / 100.0;
    if (layout.floating) {
      auto f = static_cast<float>(v);
      out.append(reinterpret_cast<const char*>(&f), 4);
    } else if (layout.bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128, so this ramp gives only 128 and 129.
      out += static_cast<char>(128 + static_cast<int>(v * 127));
    } else {
      auto value = static_cast<int32_t>(v * ((1u << (layout.bits - 1)) - 1));
      out.append(reinterpret_cast<const char*>(&value), bytes_per_sample);  // little-endian low bytes
    }
  }
  return out;
}

std::string wav_bytes(std::span<const int16_t> samples, uint32_t rate) {
  std::string out = wav_header(1, 1, rate, 16, static_cast<uint32_t>(samples.size() * 2));
  out.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
  return out;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("could not write " + path.string());
}

}  // namespace tavorin::testing
