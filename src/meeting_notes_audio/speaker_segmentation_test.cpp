#include "meeting_notes_audio/speaker_segmentation.h"

#include <gtest/gtest.h>

#include "meeting_notes_audio/diarize_commands.h"
#include "testing/cpp/reply_checks.h"
#include "testing/cpp/speech_fixtures.h"

namespace tavorin::meeting_notes_audio {
namespace {

using testing::call_registered;
using testing::TestApp;

// Peak 0.03 of full scale is speech (RMS about 0.021); peak 0.02 is not (0.014).
std::vector<int16_t> loud(double seconds, uint32_t rate = 16000) { return testing::sine_samples(seconds, 0.03, rate); }
std::vector<int16_t> quiet(double seconds, uint32_t rate = 16000) { return testing::sine_samples(seconds, 0.02, rate); }

std::vector<int16_t> concat(std::initializer_list<std::vector<int16_t>> parts) {
  std::vector<int16_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<int16_t> seven_stretches() {
  std::vector<int16_t> out;
  for (int i = 0; i < 7; ++i) {
    auto part = concat({quiet(0.5), loud(1.0)});
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

TEST(SpeakerSegmentation, FindsLoudStretchesAndNumbersThemInTurn) {
  TestApp t;
  testing::TempDir dir;
  struct Case {
    const char* name;
    std::string wav;
    std::string answer;
  } cases[] = {
      {"silent", testing::wav_bytes(std::vector<int16_t>(16000, 0)), "[]"},
      {"below the threshold", testing::wav_bytes(quiet(2.0)), "[]"},
      {"empty file", testing::wav_bytes(std::vector<int16_t>{}), "[]"},
      {"loud for 1.3 s", testing::wav_bytes(loud(1.3)), R"([{"endMs":1300,"speakerId":0,"startMs":0}])"},
      {"speech between silences", testing::wav_bytes(concat({quiet(1.0), loud(1.0), quiet(1.0), loud(0.5)})),
       R"([{"endMs":2000,"speakerId":0,"startMs":1000},{"endMs":3500,"speakerId":1,"startMs":3000}])"},
      {"seven stretches", testing::wav_bytes(seven_stretches()),
       R"([{"endMs":1500,"speakerId":0,"startMs":500},{"endMs":3000,"speakerId":1,"startMs":2000},)"
       R"({"endMs":4500,"speakerId":2,"startMs":3500},{"endMs":6000,"speakerId":3,"startMs":5000},)"
       R"({"endMs":7500,"speakerId":4,"startMs":6500},{"endMs":9000,"speakerId":5,"startMs":8000},)"
       R"({"endMs":10500,"speakerId":0,"startMs":9500}])"},
      {"8 kHz keeps half-second windows", testing::wav_bytes(concat({quiet(0.5, 8000), loud(1.0, 8000)}), 8000),
       R"([{"endMs":1500,"speakerId":0,"startMs":500}])"},
      {"a rate of 1 has one-sample windows", testing::wav_bytes(std::vector<int16_t>{0, 0, 20000, 20000, 0, 20000}, 1),
       R"([{"endMs":4000,"speakerId":0,"startMs":2000},{"endMs":6000,"speakerId":1,"startMs":5000}])"},
      {"stereo", testing::wav_bytes({2, 16000, 16, false}, 1600), "Expected mono WAV"},
      {"24-bit", testing::wav_bytes({1, 16000, 24, false}, 1600), "WAV sample: 24-bit samples are wider than 16 bits"},
      {"not WAV", "plain text", "Open WAV: "},
  };
  for (const auto& c : cases) {
    std::string path = dir / (std::string(c.name) + ".wav");
    testing::write_file(path, c.wav);
    auto reply = call_registered(t.app, "diarize_audio", {{"wavPath", path}});
    EXPECT_EQ(reply.body.substr(0, c.answer.size()), c.answer) << c.name << ": " << reply.body;
  }
  auto missing = call_registered(t.app, "diarize_audio", {{"wavPath", dir / "missing.wav"}});
  EXPECT_EQ(missing.body, "Open WAV: No such file or directory");
}

}  // namespace
}  // namespace tavorin::meeting_notes_audio
