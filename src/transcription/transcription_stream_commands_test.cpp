/*
 * Drives the live transcription commands through the app with a small test model and generated
 * audio. Streams are started, fed and ended by id, and the tests check what each chunk adds, which
 * errors come back and how a failed chunk affects its own and other streams. Replies carry JSON on
 * success and the plain error sentence on failure, which is why some expected strings have quotes
 * inside them.
 */
#include "transcription/transcription_stream_commands.h"

#include <gtest/gtest.h>

#include "testing/cpp/reply_checks.h"
#include "testing/cpp/speech_fixtures.h"
#include "testing/cpp/whisper_test_model.h"
#include "transcription/transcription_streams.h"

namespace tavorin::transcription {
namespace {

using testing::call_registered;
using testing::error_of;
using testing::kTinyModelValue;
using testing::SpeechDataHome;
using testing::TestApp;
using testing::value_of;

Json start_args(const std::string& id, uint32_t rate = 16000, const std::string& value = kTinyModelValue) {
  return {{"streamId", id}, {"modelValue", value}, {"sampleRate", rate}, {"useGpu", false}};
}

Json chunk_args(const std::string& id, const std::vector<int16_t>& samples, uint32_t rate = 16000) {
  return {{"streamId", id}, {"samples", Json(samples)}, {"sampleRate", rate}};
}

// Sends a chunk at the default 16 kHz and returns the unquoted text; use call_registered directly
// where an error is expected.
std::string chunk(App& app, const std::string& id, const std::vector<int16_t>& samples) {
  return value_of(call_registered(app, "stream_local_transcription_chunk", chunk_args(id, samples)));
}

TEST(TranscriptionStreams, AnswerOnlyTheNewWordsOfEachChunk) {
  SpeechDataHome home;
  home.install_model();
  TestApp t;
  ASSERT_EQ(call_registered(t.app, "start_local_transcription_stream", start_args("meeting")).body, "null");
  auto second = testing::sine_samples(1.0, 0.3);
  // The first chunk decodes alone; the next ones again with the half second
  // before them, whose repeated words are dropped.
  std::string first = chunk(t.app, "meeting", second);
  EXPECT_EQ(first, "hello world");
  std::string next = chunk(t.app, "meeting", second);
  // The second decode covers 8000 carried samples plus 16000 new ones. Its "hello world" matches
  // the whole tail, so nothing is left to answer.
  EXPECT_EQ(next, "") << "1.5 s decode to the same words, all of them repeats";
  // A chunk too short for the recogniser is not decoded, and answers nothing new.
  EXPECT_EQ(chunk(t.app, "meeting", std::vector<int16_t>(100, 3)), "");
  EXPECT_EQ(call_registered(t.app, "end_local_transcription_stream", {{"streamId", "meeting"}}).body, "null");
}

// Speech that moves on: a second of nine different words is longer than the
// overlap the stream compares, so no chunk's words are taken for repeats.
TEST(TranscriptionStreams, WordsThatMoveOnAreAnsweredForEveryChunk) {
  SpeechDataHome home;
  testing::WhisperTestModelShape shape;
  // Nine words matter here: a match covers at most the first eight words of the new text, so it
  // would have to end on "eight" or earlier, while the tail ends on "nine".
  shape.words = {" one", " two", " three", " four", " five", " six", " seven", " eight", " nine"};
  home.install_model_bytes(kTinyModelValue, testing::whisper_test_model_bytes(shape));
  TestApp t;
  ASSERT_EQ(call_registered(t.app, "start_local_transcription_stream", start_args("meeting")).body, "null");
  // A stream decodes each chunk as one segment.
  auto slice = testing::sine_samples(3.0, 0.3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(chunk(t.app, "meeting", slice), "one two three four five six seven eight nine") << i;
}

// The steps share one app and run in order, so each depends on the streams left by those before
// it. They also fix the order of checks: a wrong rate is refused even for an empty chunk, and an
// empty chunk at the right rate is answered before the id is looked up.
TEST(TranscriptionStreams, LifecycleAnswers) {
  SpeechDataHome home;
  home.install_model();
  TestApp t;
  auto second = testing::sine_samples(1.0, 0.3);
  struct Step {
    const char* name;
    const char* command;
    Json args;
    std::string answer;
  } steps[] = {
      {"start at 8 kHz", "start_local_transcription_stream", start_args("s", 8000),
       "Whisper streaming requires 16 kHz audio, got 8000 Hz."},
      {"start with an unknown model", "start_local_transcription_stream", start_args("s", 16000, "local:other"),
       "Local transcription is not implemented for `local:other`. Pick an OpenAI Whisper option."},
      {"empty chunk of a stream never opened", "stream_local_transcription_chunk", chunk_args("never", {}), R"("")"},
      {"chunk of a stream never opened", "stream_local_transcription_chunk", chunk_args("never", second),
       "Stream `never` is not open."},
      {"ending a stream never opened", "end_local_transcription_stream", {{"streamId", "never"}}, "null"},
      {"start", "start_local_transcription_stream", start_args("s"), "null"},
      {"chunk at 44.1 kHz", "stream_local_transcription_chunk", chunk_args("s", second, 44100),
       "Whisper streaming requires 16 kHz audio, got 44100 Hz."},
      {"empty chunk at 44.1 kHz", "stream_local_transcription_chunk", chunk_args("s", {}, 44100),
       "Whisper streaming requires 16 kHz audio, got 44100 Hz."},
      {"chunk", "stream_local_transcription_chunk", chunk_args("s", second), R"("hello world")"},
      // A new start under the same id begins again: no tail to repeat.
      {"restart", "start_local_transcription_stream", start_args("s"), "null"},
      {"chunk after restart", "stream_local_transcription_chunk", chunk_args("s", second), R"("hello world")"},
      {"end", "end_local_transcription_stream", {{"streamId", "s"}}, "null"},
      {"chunk after end", "stream_local_transcription_chunk", chunk_args("s", second), "Stream `s` is not open."},
  };
  // A successful chunk is compared as quoted JSON. After the restart "hello world" must appear
  // again; a tail kept from the earlier stream would have reduced it to an empty string.
  for (const auto& step : steps)
    EXPECT_EQ(call_registered(t.app, step.command, step.args).body, step.answer) << step.name;
}

// Two streams are open side by side to show that the broken state belongs to one session and not
// to the registry or the shared model.
TEST(TranscriptionStreams, AChunkThatFailedInsideBreaksOnlyItsStream) {
  SpeechDataHome home;
  home.install_model();
  TestApp t;
  auto second = testing::sine_samples(1.0, 0.3);
  ASSERT_TRUE(call_registered(t.app, "start_local_transcription_stream", start_args("broken")).ok);
  ASSERT_TRUE(call_registered(t.app, "start_local_transcription_stream", start_args("healthy")).ok);

  // The fault is process-wide and used up by the next chunk that reaches decoding, whichever
  // stream it belongs to, so it is armed directly before the chunk meant to fail.
  fail_next_stream_decode_for_testing();
  EXPECT_EQ(error_of(call_registered(t.app, "stream_local_transcription_chunk", chunk_args("broken", second))),
            "Stream chunk task panicked: decode fault injected by a test");
  // The injected fault is already spent, so this error comes from the stream's own broken mark.
  EXPECT_EQ(error_of(call_registered(t.app, "stream_local_transcription_chunk", chunk_args("broken", second))),
            kStreamPoisoned);
  EXPECT_EQ(chunk(t.app, "healthy", second), "hello world");
  // Opening it again replaces the broken stream.
  ASSERT_TRUE(call_registered(t.app, "start_local_transcription_stream", start_args("broken")).ok);
  // The full text shows that the new session took over neither the broken mark nor any tail.
  EXPECT_EQ(chunk(t.app, "broken", second), "hello world");
}

}  // namespace
}  // namespace tavorin::transcription
