/*
 * Runs the three on-device commands through the app's command registry and compares the replies,
 * either whole or by their opening words. A test makes a SpeechDataHome, installs just the models
 * it needs, and calls into a TestApp. A generated model with a known answer lets the tests expect
 * exact segments. The cases cover the order of refusals, prepared states, broken model files,
 * concurrent decodes and the Vulkan path. Where no model is installed, the sentence about missing
 * weights shows how far a call got.
 */
#include "transcription/local_transcription_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <mutex>

#include "common/child_process.h"
#include "testing/cpp/reply_checks.h"
#include "testing/cpp/speech_fixtures.h"
#include "transcription/prepared_decoder.h"
#include "transcription/whisper_engine.h"

namespace tavorin::transcription {
namespace {

using testing::call_registered;
using testing::error_of;
using testing::kTinyModelValue;
using testing::SpeechDataHome;
using testing::TestApp;
using testing::value_of;

// The generated model decodes every second of any audio to " hello world".
constexpr char kThreeSeconds[] =
    R"({"segments":[{"endMs":1000,"startMs":0,"text":"hello world"},{"endMs":2000,"startMs":1000,)"
    R"("text":"hello world"},{"endMs":3000,"startMs":2000,"text":"hello world"}],)"
    R"("text":"hello world hello world hello world"})";

Json samples_json(const std::vector<int16_t>& samples) { return Json(samples); }

Json file_args(const std::string& path, const std::string& value = kTinyModelValue, bool gpu = false) {
  return {{"modelValue", value}, {"wavPath", path}, {"useGpu", gpu}};
}

Json chunk_args(const std::vector<int16_t>& samples, uint32_t rate = 16000, const std::string& value = kTinyModelValue,
                bool gpu = false) {
  return {{"modelValue", value}, {"samples", samples_json(samples)}, {"sampleRate", rate}, {"useGpu", gpu}};
}

// The expected bytes are the same for a file and a buffer, and with either GPU flag. Models are
// cached by value and flag together, so the first call with the flag set loads the model anew and
// the second finds that entry, even where the load fell back to the CPU.
TEST(LocalTranscription, DecodesFilesAndBuffersIntoTimedSegments) {
  SpeechDataHome home;
  home.install_model();
  TestApp t;
  auto samples = testing::sine_samples(3.0, 0.3);
  std::string wav = home.dir() / "tone.wav";
  testing::write_file(wav, testing::wav_bytes(samples));

  EXPECT_EQ(call_registered(t.app, "transcribe_full_local", file_args(wav)).body, kThreeSeconds);
  EXPECT_EQ(call_registered(t.app, "transcribe_chunk_local", chunk_args(samples)).body, kThreeSeconds);
  // Asking for the GPU where none is usable answers from the CPU, also the second time.
  EXPECT_EQ(call_registered(t.app, "transcribe_chunk_local", chunk_args(samples, 16000, kTinyModelValue, true)).body,
            kThreeSeconds);
  EXPECT_EQ(call_registered(t.app, "transcribe_full_local", file_args(wav, kTinyModelValue, true)).body, kThreeSeconds);
}

// Checks, on audio whose length the test does not choose, that the last segment ends no later than
// the recording.
TEST(LocalTranscription, SpeechEndsAtTheEndOfTheRecording) {
  SpeechDataHome home;
  home.install_model();
  TestApp t;
  std::string spoken = home.dir() / "spoken.wav", converted = home.dir() / "speech.wav";
  auto made = run_child({"espeak-ng", "-w", spoken, "we will meet on Monday at ten"});
  ASSERT_TRUE(made.started && made.exit_status == 0) << "espeak-ng is needed (scripts/install-deps.sh)";
  // sox brings the file to 16 kHz mono 16-bit, the form read_whisper_wav accepts; another rate or
  // channel count would be refused.
  auto sox = run_child({"sox", spoken, "-r", "16000", "-c", "1", "-b", "16", converted});
  ASSERT_TRUE(sox.started && sox.exit_status == 0);

  Json result = value_of(call_registered(t.app, "transcribe_full_local", file_args(converted)));
  ASSERT_FALSE(result["segments"].empty());
  // Two bytes make one frame of 16-bit mono. A usual 44-byte header counts as 22 frames, which
  // loosens the bound below by about 1 ms.
  auto frames = std::filesystem::file_size(converted) / 2;  // about: the header is a few frames
  uint64_t last_end = result["segments"].back()["endMs"];
  EXPECT_LE(last_end, frames * 1000 / 16000);
  EXPECT_GT(last_end, result["segments"].back()["startMs"].get<uint64_t>());
}

TEST(LocalTranscription, RefusesWavFilesBeforeAnyModelIsTouched) {
  SpeechDataHome home;  // no model installed: a refusal must come before its absence shows
  TestApp t;
  // The stereo float case breaks two rules at once and fixes which is reported: the channel count.
  // The text file expects just the prefix, as the rest is the codec's own wording.
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"stereo", testing::wav_bytes({2, 16000, 16, false}, 1600), "Whisper requires mono audio, got 2 channels."},
      {"44.1 kHz", testing::wav_bytes({1, 44100, 16, false}, 4410), "Whisper requires 16 kHz audio, got 44100 Hz."},
      {"24-bit", testing::wav_bytes({1, 16000, 24, false}, 1600), "WAV sample: 24-bit samples are wider than 16 bits"},
      {"float", testing::wav_bytes({1, 16000, 32, true}, 1600),
       "WAV sample: floating-point samples are not 16-bit integers"},
      {"stereo float", testing::wav_bytes({2, 16000, 32, true}, 1600), "Whisper requires mono audio, got 2 channels."},
      {"not WAV", "just some text, no RIFF header at all", "Open WAV: "},
  };
  for (const auto& c : cases) {
    std::string path = home.dir() / (std::string(c.name) + ".wav");
    testing::write_file(path, c.bytes);
    std::string error = error_of(call_registered(t.app, "transcribe_full_local", file_args(path)));
    // Comparing only as many characters as expected makes this a prefix check; an error that is
    // shorter simply fails to match.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
  }
  std::string missing = home.dir() / "missing.wav";
  EXPECT_EQ(error_of(call_registered(t.app, "transcribe_full_local", file_args(missing))),
            "Recording WAV not found: " + missing);
}

// Exact replies pin the order of checks behind transcribe_pcm_samples: rate, then emptiness, then
// model value, then model file, then length. An empty buffer at 8000 Hz is therefore an error,
// while one at 16000 Hz answers even for an unknown model.
TEST(LocalTranscription, BufferRulesAndModelSentences) {
  SpeechDataHome home;
  TestApp t;
  // Fixes the repository name in the expected sentences, whatever the environment holds, and shows
  // that the setting reaches them.
  testing::fakes::ScopedEnv repository("TAVORIN_WHISPER_MODEL_REPOSITORY", "someone/models");
  auto second = testing::sine_samples(1.0, 0.3);
  auto model_path = home.model_folder(kTinyModelValue) / "ggml-tiny.bin";
  struct Case {
    const char* name;
    Json args;
    std::string answer;
  } cases[] = {
      {"empty buffer needs no model", chunk_args({}, 16000, "local:unknown"), R"({"segments":[],"text":""})"},
      {"empty buffer at 8 kHz", chunk_args({}, 8000), "Whisper requires 16 kHz mono audio, got 8000 Hz."},
      {"value in another case", chunk_args(second, 16000, "local:OpenAI-Whisper-Tiny"),
       "Local transcription is not implemented for `local:OpenAI-Whisper-Tiny`. Pick an OpenAI Whisper option."},
      {"coming-soon value", chunk_args(second, 16000, "local:nvidia-parakeet-v3"),
       "Local transcription is not implemented for `local:nvidia-parakeet-v3`. Pick an OpenAI Whisper option."},
      {"model not downloaded", chunk_args(second),
       "Model weights not found at " + model_path.string() + ". Download `ggml-tiny.bin` from `someone/models` first."},
      {"short buffer still needs its model", chunk_args(std::vector<int16_t>(1000, 5)),
       "Model weights not found at " + model_path.string() + ". Download `ggml-tiny.bin` from `someone/models` first."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call_registered(t.app, "transcribe_chunk_local", c.args).body, c.answer) << c.name;

  // Installing after the failed calls works because failed loads are not kept in the cache: the
  // next call looks at the disk again. The 1599 samples below are one short of kMinDecodedSamples.
  home.install_model();
  // Under a tenth of a second the recogniser finds nothing (and would read past the buffer).
  EXPECT_EQ(call_registered(t.app, "transcribe_chunk_local", chunk_args(std::vector<int16_t>(1599, 5))).body,
            R"({"segments":[],"text":""})");
  std::string empty_wav = home.dir() / "empty.wav";
  testing::write_file(empty_wav, testing::wav_bytes(std::vector<int16_t>{}));
  std::string error = error_of(call_registered(t.app, "transcribe_full_local", file_args(empty_wav)));
  // Zero samples pass the length check in decode_with, so the WAV file gets the recogniser's
  // refusal where an empty buffer gets an empty answer.
  EXPECT_EQ(error.rfind("Whisper inference failed: ", 0), 0u) << error;
}

Json prepare_args(const std::string& value = kTinyModelValue, bool gpu = false) {
  return {{"modelValue", value}, {"useGpu", gpu}};
}

// Follows one prepared state through the calls that must not take it to the one that does.
// whole_decoder_prepared is the witness, since the replies are the same with or without a prepared
// state.
TEST(LocalTranscription, APreparedStateServesTheNextWholeDecodeOnItsModelOnly) {
  SpeechDataHome home;
  home.install_model();
  home.install_model("local:openai-whisper-small");
  TestApp t;
  auto samples = testing::sine_samples(3.0, 0.3);
  std::string wav = home.dir() / "tone.wav", empty_wav = home.dir() / "empty.wav";
  testing::write_file(wav, testing::wav_bytes(samples));
  testing::write_file(empty_wav, testing::wav_bytes(std::vector<int16_t>{}));

  EXPECT_EQ(call_registered(t.app, "prepare_local_transcription", prepare_args()).body, "null");
  EXPECT_TRUE(whole_decoder_prepared());
  // Another model, and no samples (a state that already ran would decode its
  // second of silence again), leave the prepared state waiting.
  EXPECT_EQ(
      call_registered(t.app, "transcribe_chunk_local", chunk_args(samples, 16000, "local:openai-whisper-small")).body,
      kThreeSeconds);
  std::string error = error_of(call_registered(t.app, "transcribe_full_local", file_args(empty_wav)));
  EXPECT_EQ(error.rfind("Whisper inference failed: ", 0), 0u) << error;
  EXPECT_TRUE(whole_decoder_prepared());
  // The warm-up leaves nothing behind in the state's answer.
  EXPECT_EQ(call_registered(t.app, "transcribe_full_local", file_args(wav)).body, kThreeSeconds);
  // The decode took the prepared state and left none waiting; the call after this one runs on a
  // new state and must answer the same.
  EXPECT_FALSE(whole_decoder_prepared());
  EXPECT_EQ(call_registered(t.app, "transcribe_full_local", file_args(wav)).body, kThreeSeconds);
}

TEST(LocalTranscription, PreparingAnswersTheModelSentences) {
  SpeechDataHome home;
  TestApp t;
  testing::fakes::ScopedEnv repository("TAVORIN_WHISPER_MODEL_REPOSITORY", "someone/models");
  // The first 100 bytes of a good model make the loader throw, which guarded answers with the
  // panic prefix. The 4096 equal bytes are refused without an exception, so that error keeps its
  // ordinary sentence.
  home.install_model_bytes("local:openai-whisper-small", testing::test_model_bytes().substr(0, 100));
  home.install_model_bytes("local:openai-whisper-medium", std::string(4096, '\x5a'));
  auto model_path = home.model_folder(kTinyModelValue) / "ggml-tiny.bin";
  struct Case {
    const char* name;
    Json args;
    std::string error;
  } cases[] = {
      {"coming-soon value", prepare_args("local:nvidia-parakeet-v3"),
       "Local transcription is not implemented for `local:nvidia-parakeet-v3`. Pick an OpenAI Whisper option."},
      {"model not downloaded", prepare_args(),
       "Model weights not found at " + model_path.string() + ". Download `ggml-tiny.bin` from `someone/models` first."},
      {"broken model", prepare_args("local:openai-whisper-medium"), "Could not load Whisper model: "},
      {"model cut short", prepare_args("local:openai-whisper-small"), kLocalTaskPanicked},
      {"no GPU flag", Json{{"modelValue", kTinyModelValue}},
       "invalid args `useGpu` for command `prepare_local_transcription`: command prepare_local_transcription missing "
       "required key useGpu"},
  };
  for (const auto& c : cases) {
    std::string error = error_of(call_registered(t.app, "prepare_local_transcription", c.args));
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
  }
  // A failed preparation must not leave a state behind for a later decode.
  EXPECT_FALSE(whole_decoder_prepared());
}

TEST(LocalTranscription, BrokenModelFilesAreAnsweredAndTheProcessServesOn) {
  SpeechDataHome home;
  TestApp t;
  auto samples = testing::sine_samples(1.0, 0.3);
  home.install_model_bytes("local:openai-whisper-small", testing::test_model_bytes().substr(0, 100));
  home.install_model_bytes("local:openai-whisper-medium", std::string(4096, '\x5a'));
  // An empty file exists, so it passes the check for missing weights and fails in the loader.
  home.install_model_bytes("local:openai-whisper-large-v3", "");

  std::string cut = error_of(
      call_registered(t.app, "transcribe_chunk_local", chunk_args(samples, 16000, "local:openai-whisper-small")));
  EXPECT_EQ(cut.rfind(kLocalTaskPanicked, 0), 0u) << cut;
  for (const char* value : {"local:openai-whisper-medium", "local:openai-whisper-large-v3"}) {
    std::string error = error_of(call_registered(t.app, "transcribe_chunk_local", chunk_args(samples, 16000, value)));
    EXPECT_EQ(error.rfind("Could not load Whisper model: ", 0), 0u) << value << ": " << error;
  }
  // A good model must still decode in the same process after the three failures.
  home.install_model();
  EXPECT_EQ(value_of(call_registered(t.app, "transcribe_chunk_local", chunk_args(samples)))["text"], "hello world");
}

// The single call before the threads matters: get_or_load_whisper_model loads outside its lock, so
// two first calls at once could each load a copy and never share one.
TEST(LocalTranscription, ConcurrentDecodesOnOneModelDoNotMix) {
  SpeechDataHome home;
  home.install_model();
  TestApp t;
  // Different lengths make a mix-up visible: the decodes must give three segments and two.
  auto three = testing::sine_samples(3.0, 0.3), two = testing::sine_samples(2.0, 0.2, 16000, 200);
  // Loaded once first, so both decodes share one model.
  ASSERT_TRUE(call_registered(t.app, "transcribe_chunk_local", chunk_args(two)).ok);
  // std::launch::async forces a thread for each call; under the default policy they might run one
  // after the other inside get(). The lambdas borrow t and the buffers, which outlive the futures.
  auto a = std::async(std::launch::async,
                      [&] { return call_registered(t.app, "transcribe_chunk_local", chunk_args(three)).body; });
  auto b = std::async(std::launch::async,
                      [&] { return call_registered(t.app, "transcribe_chunk_local", chunk_args(two)).body; });
  EXPECT_EQ(a.get(), kThreeSeconds);
  EXPECT_EQ(Json::parse(b.get())["segments"].size(), 2u);
}

// Mesa's software Vulkan device (lavapipe) stands in for a GPU. ggml skips
// devices of the CPU type unless they are named, and would then quietly run on
// the CPU, so the test checks that the model went to the Vulkan device.
TEST(LocalTranscription, VulkanDeviceGivesTheCpuSegments) {
  if (!whisper_vulkan_built()) GTEST_SKIP() << "this build has no Vulkan backend";
  SpeechDataHome home;
  home.install_model();
  TestApp t;
  testing::fakes::ScopedEnv device("GGML_VK_VISIBLE_DEVICES", "0");
  // The first pipeline compilation takes half a minute; its cache is kept.
  const char* home_dir = std::getenv("HOME");
  testing::fakes::ScopedEnv cache("MESA_SHADER_CACHE_DIR",
                                  std::string(home_dir ? home_dir : "/tmp") + "/.cache/tavorin-test-mesa-shaders");
  std::vector<std::string> lines;
  std::mutex lines_mutex;
  // The observer goes in before the decode because the placement line is logged during the model
  // load. The mutex allows for lines from several threads, and each view is copied as it may not
  // outlive the call.
  set_whisper_log_observer([&](std::string_view line) {
    std::lock_guard lock(lines_mutex);
    lines.emplace_back(line);
  });
  auto samples = testing::sine_samples(3.0, 0.3);
  std::string answer =
      call_registered(t.app, "transcribe_chunk_local", chunk_args(samples, 16000, kTinyModelValue, true)).body;
  // The observer refers to lines and lines_mutex on this stack, so it has to go before they do.
  set_whisper_log_observer(nullptr);
  EXPECT_EQ(answer, kThreeSeconds);
  bool on_vulkan = false;
  // One matching line is enough. The answer alone cannot show the device, as a fallback to the CPU
  // gives the same segments.
  for (const auto& line : lines) on_vulkan = on_vulkan || line.find("using Vulkan0 backend") != std::string::npos;
  EXPECT_TRUE(on_vulkan) << "the model was not placed on the Vulkan device";
}

}  // namespace
}  // namespace tavorin::transcription
