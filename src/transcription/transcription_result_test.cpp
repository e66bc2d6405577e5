/*
 * Checks the exact JSON of transcription records and the conversion of decoded segments into them.
 * Results are compared as dumped strings, so key order and left-out keys count as much as values.
 * The assembly tests go through the same serialiser, which checks text, times and order in one
 * comparison.
 */
#include "transcription/transcription_result.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavorin::transcription {
namespace {

// Zero and absent must stay apart: speaker 0 and duration 0 are written, while unset fields and an
// empty word list leave no key.
TEST(TranscriptionResultJson, WritesOptionalKeysOnlyWhenPresentAndInOrder) {
  // Segment initialisers give the end before the start, so this one runs from 1500 to 4200 ms.
  TranscriptSegment bare{4200, 1500, "hello"};
  TranscriptSegment speaker_zero{20, 10, "hi", 0u};
  TranscriptSegment full{20, 10, "a b", 2u, "Ada", 0.5f, std::vector<TranscriptWord>{{"a", 10, 15}, {"b", 15, 20}}};
  // The word list is present but empty, unlike in the bare segment, where it is unset.
  TranscriptSegment empty_words{20, 10, "a", std::nullopt, std::nullopt, std::nullopt, std::vector<TranscriptWord>{}};
  struct Case {
    const char* name;
    TranscriptionResult result;
    const char* json;
  } cases[] = {
      {"empty", {}, R"({"segments":[],"text":""})"},
      {"bare segment",
       {{bare}, "hello"},
       R"({"segments":[{"endMs":4200,"startMs":1500,"text":"hello"}],"text":"hello"})"},
      {"speaker 0 is kept",
       {{speaker_zero}, "hi"},
       R"({"segments":[{"endMs":20,"startMs":10,"text":"hi","speakerId":0}],"text":"hi"})"},
      {"every optional field",
       {{full}, "a b", "en", 1234, {"quiet", "short"}},
       R"({"segments":[{"endMs":20,"startMs":10,"text":"a b","speakerId":2,"speakerLabel":"Ada","confidence":0.5,)"
       R"("words":[{"word":"a","startMs":10,"endMs":15},{"word":"b","startMs":15,"endMs":20}]}],)"
       R"("text":"a b","language":"en","durationMs":1234,"warnings":["quiet","short"]})"},
      {"duration 0 is not unknown", {{}, "", std::nullopt, 0}, R"({"segments":[],"text":"","durationMs":0})"},
      {"no words is no key", {{empty_words}, "a"}, R"({"segments":[{"endMs":20,"startMs":10,"text":"a"}],"text":"a"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump_json(to_json(c.result)), c.json) << c.name;
}

TEST(TranscriptionResultJson, SpeakerSegmentsKeepTheirKeyOrder) {
  std::vector<SpeakerSegment> segments = {{500, 0, 0}, {1300, 1, 1000}};
  EXPECT_EQ(dump_json(to_json(std::span<const SpeakerSegment>(segments))),
            R"([{"endMs":500,"speakerId":0,"startMs":0},{"endMs":1300,"speakerId":1,"startMs":1000}])");
}

// Covers the ordinary factor of ten and both limits: anything below zero gives 0, and a product
// beyond 64 bits gives the largest value instead of wrapping.
TEST(RecogniserTimes, BecomeMillisecondsWithoutNegativesOrOverflow) {
  constexpr auto kMax = std::numeric_limits<uint64_t>::max();
  EXPECT_EQ(centiseconds_to_ms(150), 1500u);
  EXPECT_EQ(centiseconds_to_ms(0), 0u);
  EXPECT_EQ(centiseconds_to_ms(-100726), 0u);
  EXPECT_EQ(centiseconds_to_ms(std::numeric_limits<int64_t>::max()), kMax);
}

TEST(AssembleResult, KeepsTrimmedValidTextAndClampsToTheAudio) {
  std::vector<DecodedSegment> decoded = {
      {" Hello there. ", 150, 420}, {"   ", 420, 500},            // blank: dropped
      {"caf\xc3", 500, 600},                                      // cut inside a character: dropped
      {"\tnext\n", 600, 800},       {"past the end", 800, 1000},  // the recogniser rounds the last end up
      {"negative", -100726, 50},
  };
  // The audio is 9000 ms long, so the segment ending at 1000 cs is cut from 10000 to 9000 ms. The
  // one starting at -100726 cs starts at 0 and stays last, since segments keep their decoded order
  // and are not sorted by time.
  TranscriptionResult result = assemble_result(decoded, 9000);
  EXPECT_EQ(dump_json(to_json(result)),
            R"({"segments":[{"endMs":4200,"startMs":1500,"text":"Hello there."},)"
            R"({"endMs":8000,"startMs":6000,"text":"next"},{"endMs":9000,"startMs":8000,"text":"past the end"},)"
            R"({"endMs":500,"startMs":0,"text":"negative"}],"text":"Hello there. next past the end negative"})");
}

// When every segment is blank, the result still carries both the segments and text keys.
TEST(AssembleResult, NothingDecodedIsTheEmptyResult) {
  std::vector<DecodedSegment> blank = {{" ", 0, 100}};
  EXPECT_EQ(dump_json(to_json(assemble_result(blank, 1000))), R"({"segments":[],"text":""})");
}

}  // namespace
}  // namespace tavorin::transcription
