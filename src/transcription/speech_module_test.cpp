// The speech module in the real program: opened by the first decode, never at
// start, and a module that cannot be opened answered like any failed load.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/cpp/headless_process.h"
#include "testing/cpp/speech_fixtures.h"
#include "transcription/local_models.h"

namespace tavorin::transcription {
namespace {

std::string mapped_files(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str();
}

// A private home with the generated model where the program looks for it, and
// a one-second WAV beside it.
struct SpeechHome {
  testing::PrivateHome home = testing::make_private_home("speech-module");
  std::string wav = (home.root / "second.wav").string();
  SpeechHome() {
    auto folder =
        home.data / "app.tavorin.desktop" / "transcription_models" / sanitize_model_dir_name(testing::kTinyModelValue);
    std::filesystem::create_directories(folder);
    testing::write_file(folder / "ggml-tiny.bin", testing::test_model_bytes());
    testing::write_file(wav, testing::wav_bytes(testing::sine_samples(1.0, 0.3)));
  }
  ~SpeechHome() { std::filesystem::remove_all(home.root); }
  Json file_args() const { return {{"modelValue", testing::kTinyModelValue}, {"wavPath", wav}, {"useGpu", false}}; }
};

TEST(SpeechModule, OpensOnTheFirstDecodeAndNotBefore) {
  SpeechHome speech;
  testing::HeadlessProcess headless(speech.home);
  ASSERT_EQ(headless.call("workspace_db_select", {{"query", "SELECT 1 AS one"}})["ok"], true);
  // A WAV refused before any model is touched needs no recogniser either.
  Json stereo_args = speech.file_args();
  stereo_args["wavPath"] = (speech.home.root / "stereo.wav").string();
  testing::write_file(stereo_args["wavPath"].get<std::string>(), testing::wav_bytes({2, 16000, 16, false}, 1600));
  EXPECT_EQ(headless.call("transcribe_full_local", stereo_args)["ok"], false);
  std::string before = mapped_files(headless.pid());
  ASSERT_FALSE(before.empty());
  for (const char* library : {"libtavorin-whisper.so", "libvulkan.so", "libgomp.so"})
    EXPECT_EQ(before.find(library), std::string::npos) << library << " is mapped before any decode";

  Json decoded = headless.call("transcribe_full_local", speech.file_args());
  ASSERT_EQ(decoded["ok"], true) << decoded;
  EXPECT_EQ(decoded["value"]["text"], "hello world");
  EXPECT_NE(mapped_files(headless.pid()).find("libtavorin-whisper.so"), std::string::npos);
  EXPECT_EQ(headless.finish(), 0);
}

// libgomp reads its wait policy when the module opens it: the program's idle
// recogniser threads then sleep instead of spinning, unless the user chose.
TEST(SpeechModule, RecogniserThreadsSleepWhileWaitingUnlessTheUserChose) {
  struct Case {
    const char* policy;
    const char* shown;
  };
  for (const Case& c : {Case{"", "GOMP_SPINCOUNT = '0'"}, Case{"active", "OMP_WAIT_POLICY = 'ACTIVE'"}}) {
    SpeechHome speech;
    testing::HeadlessProcess headless(speech.home, {{"OMP_WAIT_POLICY", c.policy}, {"OMP_DISPLAY_ENV", "verbose"}});
    ASSERT_EQ(headless.call("transcribe_full_local", speech.file_args())["ok"], true);
    EXPECT_EQ(headless.finish(), 0);
    EXPECT_NE(headless.stderr_text().find(c.shown), std::string::npos) << c.policy << ": " << headless.stderr_text();
  }
}

TEST(SpeechModule, AMissingModuleIsAnsweredAndTheProgramServesOn) {
  SpeechHome speech;
  const std::string module = (speech.home.root / "absent" / "libtavorin-whisper.so").string();
  testing::HeadlessProcess headless(speech.home, {{"TAVORIN_WHISPER_MODULE", module}});
  const std::string cause = "could not load " + module + " (";
  Json file = headless.call("transcribe_full_local", speech.file_args());
  ASSERT_EQ(file["ok"], false) << file;
  EXPECT_EQ(file["error"].get<std::string>().rfind("Could not load Whisper model: " + cause, 0), 0u) << file;
  Json stream = headless.call(
      "start_local_transcription_stream",
      {{"streamId", "s"}, {"modelValue", testing::kTinyModelValue}, {"sampleRate", 16000}, {"useGpu", true}});
  ASSERT_EQ(stream["ok"], false) << stream;
  EXPECT_EQ(stream["error"].get<std::string>().rfind("Could not load Whisper model: " + cause, 0), 0u) << stream;
  EXPECT_EQ(headless.call("workspace_db_select", {{"query", "SELECT 1 AS one"}})["ok"], true);
  EXPECT_EQ(headless.finish(), 0);
}

}  // namespace
}  // namespace tavorin::transcription
