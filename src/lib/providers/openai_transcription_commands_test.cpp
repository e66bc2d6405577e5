/*
 * Tests the two transcription commands and the functions beneath them against a fake provider
 * server on this machine. The OpenAi fixture points the base address variable at the fake, calls
 * the commands through a TestApp, and lets a test inspect both the reply and the multipart upload
 * that arrived. Scenarios set on the fake choose what it answers. Reply parsing, time conversion,
 * WAV encoding and warning merging are also called directly, where exact inputs matter. Several
 * tests count the requests received, to prove that bad input is refused before anything is sent.
 */
#include "lib/providers/openai_transcription_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "testing/cpp/fake_cloud_peers.h"
#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/reply_checks.h"
#include "testing/cpp/speech_fixtures.h"
#include "testing/cpp/temp_dir.h"
#include "testing/cpp/test_app.h"
#include "transcription/openai_transcription.h"

namespace tavorin::lib::providers {
namespace {

using testing::error_of;
using testing::TestApp;
using testing::value_of;
using testing::fakes::FakeProviderServer;
using testing::fakes::ReceivedPart;
using testing::fakes::ScopedEnv;
using testing::fakes::TranscriptionScenario;
using namespace transcription;

constexpr const char* kKey = "test-key-123";

// Member order matters: the fake must be running before its address can go into the environment,
// and the variable is set before the app is built. Destruction runs the other way, so the app goes
// first and the server last.
struct OpenAi {
  FakeProviderServer fake;
  ScopedEnv base{"TAVORIN_OPENAI_BASE_URL", fake.base_url()};
  TestApp t;

  // The defaults make a valid call, so a test names just the argument it is about.
  lib::CommandReply samples(const std::vector<int16_t>& pcm, uint32_t rate = 16000,
                            const std::string& model = "cloud:gpt-4o-transcribe", const std::string& key = kKey) {
    return testing::call_registered(
        t.app, "request_openai_transcription",
        {{"apiKey", key}, {"cloudModelValue", model}, {"samples", Json(pcm)}, {"sampleRate", rate}});
  }
  lib::CommandReply file(const std::string& path, const std::string& key = kKey,
                         const std::string& model = "cloud:gpt-4o-transcribe") {
    return testing::call_registered(t.app, "transcribe_full_file_openai",
                                    {{"apiKey", key}, {"cloudModelValue", model}, {"wavPath", path}});
  }
};

// name=value (or name:file_name:content_type for a file part), one per part.
std::vector<std::string> describe(const std::vector<ReceivedPart>& parts) {
  std::vector<std::string> out;
  for (const auto& p : parts)
    out.push_back(p.file_name ? p.name + ":" + *p.file_name + ":" + p.content_type.value_or("")
                              : p.name + "=" + p.data);
  return out;
}

// Extending with truncate gives a file its size without writing the data, which keeps the 25 MB
// fixtures cheap. The function returns void because ASSERT_EQ needs that, and a failed assertion
// leaves this helper, not the calling test.
void write_sparse(const std::string& path, off_t size) {
  testing::write_file(path, "");
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

// The mini value maps to a service name with its words in another order. Values are matched by
// exact case, so the upper-case mini falls back to gpt-4o-transcribe, as do the empty and the
// unknown one. The diarizing model asks for its own format and sends no timestamp parts.
TEST(OpenAiTranscription, EachModelValueSendsItsModelFormatAndTimestampParts) {
  const std::vector<std::string> verbose_tail = {"response_format=verbose_json", "timestamp_granularities[]=segment",
                                                 "timestamp_granularities[]=word"};
  struct Case {
    const char* value;
    std::vector<std::string> parts;
  };
  auto verbose = [&](const char* model) {
    std::vector<std::string> parts = {"file:chunk.wav:audio/wav", std::string("model=") + model};
    parts.insert(parts.end(), verbose_tail.begin(), verbose_tail.end());
    return parts;
  };
  const std::vector<Case> cases = {
      {"cloud:gpt-4o-transcribe-mini", verbose("gpt-4o-mini-transcribe")},
      {"cloud:gpt-4o-transcribe-diarize",
       {"file:chunk.wav:audio/wav", "model=gpt-4o-transcribe-diarize", "response_format=diarized_json"}},
      {"cloud:gpt-4o-transcribe", verbose("gpt-4o-transcribe")},
      {"CLOUD:GPT-4O-TRANSCRIBE-MINI", verbose("gpt-4o-transcribe")},
      {"", verbose("gpt-4o-transcribe")},
      {"cloud:tavorin-tolvan-lite", verbose("gpt-4o-transcribe")},
  };
  OpenAi o;
  const std::vector<int16_t> pcm(16000, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    value_of(o.samples(pcm, 16000, c.value));
    auto uploads = o.fake.transcription_uploads();
    ASSERT_FALSE(uploads.empty());
    EXPECT_EQ(describe(uploads.back()), c.parts);
    // The audio part must be byte for byte what the encoder makes of the same samples, so nothing
    // is altered on the way.
    EXPECT_EQ(uploads.back()[0].data, *encode_pcm16_wav(pcm, 16000));
  }
  EXPECT_EQ(o.fake.last_request()->target, "/v1/audio/transcriptions");
  EXPECT_EQ(o.fake.last_request()->header("authorization"), "Bearer test-key-123");
}

// The expected confidences are e^-0.5 and e^-0.2 in 32-bit float precision, which is why they
// differ from the exact values after about seven digits.
TEST(OpenAiTranscription, RepliesMapOntoTheSharedResult) {
  OpenAi o;
  const std::vector<int16_t> pcm(16000, 0);
  Json verbose = value_of(o.samples(pcm));
  EXPECT_EQ(verbose, Json::parse(R"({"segments":[
    {"endMs":1200,"startMs":0,"text":"Ship it","confidence":0.6065306663513184,
     "words":[{"word":"Ship","startMs":0,"endMs":500},{"word":"it","startMs":500,"endMs":1200}]},
    {"endMs":2500,"startMs":1200,"text":"on Friday.","confidence":0.8187307715415955}],
    "text":"Ship it on Friday.","language":"english","durationMs":2500})"));

  o.fake.set_transcription_scenario(TranscriptionScenario::kDiarized);
  Json diarized = value_of(o.samples(pcm, 16000, "cloud:gpt-4o-transcribe-diarize"));
  std::vector<std::pair<uint32_t, std::string>> speakers;
  for (const auto& s : diarized["segments"]) speakers.emplace_back(s["speakerId"], s["speakerLabel"]);
  // Speaker ids are given in order of first appearance, and a label that returns keeps its id: A,
  // B, A gives 0, 1, 0.
  EXPECT_EQ(speakers, (std::vector<std::pair<uint32_t, std::string>>{{0, "A"}, {1, "B"}, {0, "A"}}));
  EXPECT_FALSE(diarized.contains("warnings"));

  // A diarizing model that names nobody is warned about, also without segments.
  o.fake.set_transcription_scenario(TranscriptionScenario::kTextOnly);
  Json unnamed = value_of(o.samples(pcm, 16000, "cloud:gpt-4o-transcribe-diarize"));
  EXPECT_EQ(unnamed["warnings"], Json::array({kNoSpeakers}));
  // The ordinary model gets no speaker warning for the same reply, and the result has no duration,
  // since the sample command does not fill one in.
  Json text_only = value_of(o.samples(pcm));
  EXPECT_EQ(text_only, Json::parse(R"({"segments":[],"text":"Hello"})"));
}

TEST(OpenAiTranscription, ReadsOptionalMembersStrictly) {
  struct Case {
    const char* body;
    const char* expected;  // the mapped result, or the reader's description
    bool ok;
  };
  // In the first case the blank segment is dropped and the words form one instead, from the first
  // start (250 ms) to the last end (1000 ms). Words are not used when the text is empty. Null
  // counts as absent, unknown members such as "id" are ignored, and an end before its start is
  // kept as it is. For confidence, e^0.2 is about 1.22 and is capped at 1.0, while e^100 is too
  // large for a 32-bit float and comes out as 0.0.
  const Case cases[] = {
      {R"({"text":" all words ","segments":[{"text":"  ","start":1}],"words":[{"word":" all","start":0.25,"end":0.5},
        {"word":"  ","start":0.6},{"word":"words","start":0.7,"end":1.0}]})",
       R"({"segments":[{"endMs":1000,"startMs":250,"text":"all words","words":[{"word":"all","startMs":250,"endMs":500},
        {"word":"words","startMs":700,"endMs":1000}]}],"text":"all words"})",
       true},
      {R"({"text":"","words":[{"word":"a","start":0,"end":1}]})", R"({"segments":[],"text":""})", true},
      {R"({"text":"x","language":null,"duration":null,"segments":[{"text":"x","start":0.0005,"end":0.0004,"speaker":" A",
        "avg_logprob":100,"id":{"any":1}}]})",
       R"({"segments":[{"endMs":0,"startMs":1,"text":"x","speakerId":0,"speakerLabel":" A","confidence":0.0}],"text":"x"})",
       true},
      {R"({"text":"x","segments":[{"text":"x","start":-3,"avg_logprob":0.2}]})",
       R"({"segments":[{"endMs":0,"startMs":0,"text":"x","confidence":1.0}],"text":"x"})", true},
      {R"({"language":"en"})", "missing field `text`", false},
      {R"({"text":"x","segments":[{"start":"0"}]})", "invalid type at `segments[0].start`: expected a number", false},
      {R"({"text":"x","words":[{"word":3}]})", "invalid type at `words[0].word`: expected a string", false},
      {R"({"text":"x"} trailing)", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto got = openai_response_to_result(c.body);
    ASSERT_EQ(got.ok(), c.ok) << (got.ok() ? to_json(*got).dump() : got.error());
    // A null expectation on a failing case checks just that parsing fails, leaving the wording of
    // the error open.
    if (c.ok) {
      EXPECT_EQ(to_json(*got), Json::parse(c.expected));
    } else if (c.expected) {
      EXPECT_EQ(got.error(), c.expected);
    }
  }
}

TEST(OpenAiTranscription, ConvertsSecondsToWholeMilliseconds) {
  struct Case {
    std::optional<double> seconds;
    uint64_t ms;
  };
  // Half a millisecond rounds up. Absent, negative, infinite and NaN values become 0, and values
  // too large stop at UINT64_MAX. The last row tests the edge: its product with 1000 rounds, as a
  // double, to 2^64, one more than the type can hold.
  const Case cases[] = {{std::nullopt, 0}, {0.0005, 1},         {0.0004, 0},
                        {-1.0, 0},         {INFINITY, 0},       {NAN, 0},
                        {2.5, 2500},       {1e300, UINT64_MAX}, {18446744073709551.0, UINT64_MAX}};
  // An absent value is shown as -99 in the output, a number no row uses.
  for (const Case& c : cases) EXPECT_EQ(seconds_to_ms(c.seconds), c.ms) << c.seconds.value_or(-99);
}

TEST(OpenAiTranscription, FailuresAreOneSentence) {
  OpenAi o;
  const std::vector<int16_t> pcm(1600, 0);
  o.fake.set_transcription_scenario(TranscriptionScenario::kRefusedKey);
  EXPECT_EQ(error_of(o.samples(pcm)),
            std::string("OpenAI transcription error (401 Unauthorized): ") + testing::fakes::kFakeTranscriptionRefusal);

  // The prefix counts characters, and never cuts one.
  o.fake.set_transcription_scenario(TranscriptionScenario::kVerbose);
  // "é" takes two bytes in UTF-8, so 240 characters are 480 bytes. A limit counted in bytes would
  // keep 120 of them, and the expected ending would not match.
  std::string long_body;
  for (int i = 0; i < 300; ++i) long_body += "é";
  // The status is 200, so the failure comes from parsing the body and not from the HTTP status.
  o.fake.script("POST /v1/audio/transcriptions", testing::fakes::CloudReply{200, {long_body}, {}, {}, {}});
  std::string sentence = error_of(o.samples(pcm));
  std::string prefix;
  for (int i = 0; i < 240; ++i) prefix += "é";
  // The text between this start and the body prefix is the JSON parser's own description, so just
  // the two ends are checked.
  EXPECT_EQ(sentence.substr(0, 41), "OpenAI transcription JSON parse failed: [");
  EXPECT_TRUE(sentence.ends_with(". Body prefix: " + prefix)) << sentence;
}

TEST(OpenAiTranscription, RefusesUnusableKeysBeforeSendingAnything) {
  OpenAi o;
  const std::vector<int16_t> pcm(1600, 0);
  EXPECT_EQ(error_of(o.samples(pcm, 16000, "cloud:gpt-4o-transcribe", "   ")), kEmptyOpenAiKey);
  // A line break in the key would start a new header line, as the first value shows. The third
  // passes its length so that the NUL inside it is kept.
  for (std::string bad : {std::string("key\r\nX-Evil: 1"), std::string("key\n"), std::string("ke\0y", 4)})
    EXPECT_EQ(error_of(o.samples(pcm, 16000, "cloud:gpt-4o-transcribe", bad)),
              "OpenAI transcription request failed: header Authorization is not allowed");
  // Proves that the four refusals above happened before anything reached the server.
  EXPECT_TRUE(o.fake.requests().empty());
  // A key with spaces around it is sent as given (the service then refuses it).
  error_of(o.samples(pcm, 16000, "cloud:gpt-4o-transcribe", " test-key-123 "));
  // The first of the two spaces after "Bearer" belongs to the scheme prefix and the second to the
  // key, which is not trimmed.
  EXPECT_EQ(o.fake.last_request()->header("authorization"), "Bearer  test-key-123 ");
}

TEST(OpenAiTranscription, SampleBuffersAreWrappedAsWavWithTheirWarnings) {
  auto wav = encode_pcm16_wav(std::vector<int16_t>{1, -2}, 22050);
  ASSERT_TRUE(wav.ok());
  // Numbers are little-endian. The RIFF size 40 is 36 header bytes plus 4 of data; 22050 is 0x5622
  // and appears as 0x22 0x56; the byte rate 44100 is 0xAC44, two bytes per sample. The sample -2
  // is stored as 0xFE 0xFF.
  const unsigned char header[] = {'R', 'I', 'F', 'F', 40,  0,   0,   0,   'W',  'A',  'V', 'E', 'f',  'm',  't',  ' ',
                                  16,  0,   0,   0,   1,   0,   1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC, 0,    0,
                                  2,   0,   16,  0,   'd', 'a', 't', 'a', 4,    0,    0,   0,   1,    0,    0xFE, 0xFF};
  EXPECT_EQ(*wav, std::string(reinterpret_cast<const char*>(header), sizeof header));
  EXPECT_EQ(encode_pcm16_wav({}, 0).error(), kInvalidSampleRate);
  // The byte rate, twice the sample rate, has to fit in 32 bits: 2147483648 doubled is 2^32 and
  // does not, while 2147483647 doubled is 4294967294 and does.
  EXPECT_EQ(encode_pcm16_wav({}, 2147483648u).error(), kSampleRateOverflow);
  EXPECT_TRUE(encode_pcm16_wav({}, 2147483647u).ok());

  OpenAi o;
  o.fake.set_transcription_scenario(TranscriptionScenario::kTextOnly);
  EXPECT_EQ(value_of(o.samples({}, 16000))["warnings"], Json::array({kEmptyPcm}));
  // 44 bytes is the header alone: an empty buffer draws a warning but is still uploaded.
  EXPECT_EQ(o.fake.transcription_uploads().back()[0].data.size(), 44u);
  EXPECT_EQ(value_of(o.samples({1, 2}, 8000))["warnings"],
            Json::array({"Sample rate 8000 Hz is below 16 kHz; transcription accuracy may suffer."}));
  EXPECT_EQ(error_of(o.samples({1}, 0)), kInvalidSampleRate);
  EXPECT_EQ(error_of(o.samples({1}, 2147483648u)), kSampleRateOverflow);
  // Just the two accepted buffers reached the server; the two bad rates failed in the encoder.
  EXPECT_EQ(o.fake.requests().size(), 2u);
}

TEST(OpenAiTranscription, FilesArePreflightedAndSentUnderTheirOwnType) {
  testing::TempDir dir;
  OpenAi o;
  o.fake.set_transcription_scenario(TranscriptionScenario::kTextOnly);
  // 26214400 is 25 x 1024 x 1024. A file of exactly that size is accepted and one byte more is
  // refused.
  write_sparse(dir / "exact.wav", 26214400);
  write_sparse(dir / "over.wav", 26214401);
  testing::write_file(dir / "empty.wav", "");
  for (const char* name : {"a.WAV", "b.Mp3", "c.ogg", "notes.txt", "noext", "dot.", "d.m4a"})
    testing::write_file(dir / name, "not really audio");
  // 2400 samples at 8000 Hz last 0.3 seconds, so this file earns both the low-rate and the
  // short-recording warning.
  testing::write_file(dir / "short.wav", testing::wav_bytes(std::vector<int16_t>(2400, 5), 8000));

  struct Case {
    std::string name;
    std::string error;                  // empty: accepted
    std::string sent_as;                // the file part as the fake saw it
    std::vector<std::string> warnings;  // of an accepted file
  };
  const std::string unparsed =
      "Could not parse WAV header for preflight checks (not a RIFF/WAVE file); proceeding anyway.";
  // The extension is matched without regard to case and sent in lower case, so a.WAV goes out as
  // recording.wav. A name ending in a dot counts as having no extension. The unreadable-header
  // warning appears for WAV files but not for the others, whose content is just as false, and it
  // does not prevent the upload.
  const std::vector<Case> cases = {
      {"exact.wav", "", "file:recording.wav:audio/wav", {unparsed}},
      {"over.wav", "Audio file is 26214401 bytes; OpenAI's 25 MB upload limit must be respected.", "", {}},
      {"empty.wav", kEmptyAudioFile, "", {}},
      {"missing.wav", "Audio file not found: " + (dir / "missing.wav"), "", {}},
      {"a.WAV", "", "file:recording.wav:audio/wav", {unparsed}},
      {"b.Mp3", "", "file:recording.mp3:audio/mpeg", {}},
      {"d.m4a", "", "file:recording.m4a:audio/m4a", {}},
      {"c.ogg",
       "",
       "file:recording.ogg:audio/ogg",
       {"Format `ogg` is supported but WAV/MP3/M4A is preferred for best accuracy."}},
      {"notes.txt", "Unsupported audio extension `txt`. Use WAV, MP3, M4A, AAC, OGG, FLAC, or WebM.", "", {}},
      {"noext", kNoExtension, "", {}},
      {"dot.", kNoExtension, "", {}},
      {"short.wav",
       "",
       "file:recording.wav:audio/wav",
       {"Sample rate 8000 Hz is below 16 kHz; transcription accuracy may suffer.", kShortRecording}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake is shared by the cases, so a refusal is proved by an unchanged count, not by an
    // empty list.
    size_t before = o.fake.requests().size();
    auto reply = o.file(dir / c.name);
    if (!c.error.empty()) {
      EXPECT_EQ(error_of(reply), c.error);
      EXPECT_EQ(o.fake.requests().size(), before);
      continue;
    }
    Json result = value_of(reply);
    EXPECT_EQ(describe(o.fake.transcription_uploads().back())[0], c.sent_as);
    // A result without warnings leaves the member out, so its absence is compared as an empty
    // array.
    EXPECT_EQ(result.value("warnings", Json::array()), Json(c.warnings));
  }
  // The header's length stands in for a reply without a duration.
  EXPECT_EQ(value_of(o.file(dir / "short.wav"))["durationMs"], 300);
  // The file is checked before the key, so a missing file is named even without one.
  EXPECT_EQ(error_of(o.file(dir / "gone.wav", "")), "Audio file not found: " + (dir / "gone.wav"));
  // The same blank key is reported once the file itself passes its checks.
  EXPECT_EQ(error_of(o.file(dir / "short.wav", " ")), kEmptyOpenAiKey);
}

TEST(OpenAiTranscription, TheDebugLineCarriesTheBodyButNeverTheKey) {
  OpenAi o;
  o.fake.set_transcription_scenario(TranscriptionScenario::kTextOnly);
  // The upper-case value turns the output on, while the loop below shows that "yes" and a "true"
  // with a leading space do not.
  ScopedEnv debug{kDebugTranscriptionVariable, "TRUE"};
  ::testing::internal::CaptureStderr();
  value_of(o.samples(std::vector<int16_t>(10, 0)));
  // The leading colons are needed: inside this namespace plain "testing" finds the project's own
  // helpers, not GoogleTest. Capturing has to start before the call, or the line would go to the
  // real stderr.
  std::string printed = ::testing::internal::GetCapturedStderr();
  // The line names the model sent to the service, without the "cloud:" prefix, and shows the body
  // before trimming: the spaces around "Hello" are still there, though the mapped result drops
  // them.
  EXPECT_NE(
      printed.find("[tavorin][transcription] raw OpenAI response (gpt-4o-transcribe): {\"text\":\"  Hello  \"}\n"),
      std::string::npos)
      << printed;
  EXPECT_EQ(printed.find(kKey), std::string::npos);
  for (const char* off : {"0", "yes", " true", ""}) {
    ScopedEnv other{kDebugTranscriptionVariable, off};
    EXPECT_FALSE(debug_transcription_enabled()) << off;
  }
}

TEST(OpenAiTranscription, AStalledServiceEndsInTheTimeLimitSentence) {
  FakeProviderServer fake;
  fake.set_transcription_scenario(TranscriptionScenario::kStall);
  // The endpoint is built by hand because the command fixes its silence limit at five minutes. The
  // scheme and direct settings are those service_request would choose for a loopback address.
  http::Request endpoint;
  endpoint.url = *http::Url::parse(fake.base_url() + kOpenAiTranscriptionsPath);
  endpoint.schemes = "http";
  endpoint.direct = true;
  // In order: connect, silence, total. One second of silence ends the stalled call quickly, and a
  // total of zero sets no limit, so the silence limit has to be what stops it.
  endpoint.limits = {std::chrono::seconds(15), std::chrono::seconds(1), std::chrono::milliseconds(0)};
  http::Client client;
  auto got = request_openai_audio_transcription(client, endpoint, {"RIFF", "chunk.wav", "audio/wav"}, kKey,
                                                "cloud:gpt-4o-transcribe");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "OpenAI transcription request failed: no data arrived for 1 seconds");
  // The command's own limits: 15 s to connect, five minutes of silence.
  EXPECT_EQ(kTranscriptionConnectLimit, std::chrono::seconds(15));
  EXPECT_EQ(kTranscriptionSilenceLimit, std::chrono::minutes(5));
}

TEST(OpenAiTranscription, AWarningAlreadyThereIsNotAddedTwice) {
  TranscriptionResult result;
  result.warnings = {"b", "a"};
  // The result keeps its own order, "b" before "a", and new warnings go at the end. "a" is already
  // present, and the second "c" repeats one just added, so a single "c" is appended.
  merge_warnings(result, {"a", "c", "c"});
  EXPECT_EQ(result.warnings, (std::vector<std::string>{"b", "a", "c"}));
}

}  // namespace
}  // namespace tavorin::lib::providers
