/*
 * Checks the WAV codec from both sides: files it builds are compared with a separately built
 * reference and read back by SoX, and files built by the test helpers are decoded or must be
 * refused with exact messages. The last test feeds samples straight into the mixing and resampling
 * step and checks length, level and the unchanged case.
 */
#include "files/wav_codec.h"

#include <gtest/gtest.h>

#include <cmath>

#include "files/files_test_support.h"

namespace tavorin::files {
namespace {

TEST(WavCodec, WrittenWavHasTheStandardHeaderAndSoxAgrees) {
  // Covers zero, both signs and both ends of the 16-bit range, so a byte-order or sign mistake in
  // reassembling the samples shows up.
  std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  auto pcm = test::le16(samples);
  pcm.push_back(0x7f);  // a trailing odd byte is not a sample
  auto wav = build_wav_from_pcm(pcm, kRecordingSampleRate);
  ASSERT_TRUE(wav) << wav.error();
  // Six samples give 44 + 12 = 56 bytes. If the odd byte added above were counted, the size or the
  // bytes would differ.
  ASSERT_EQ(wav->size(), 44u + samples.size() * 2);
  EXPECT_EQ(*wav, test::pcm16_wav(1, 16000, samples));

  test::TempDir dir;
  auto file = dir.path() / "out.wav";
  test::write_bytes(file, *wav);
  EXPECT_EQ(test::soxi("r", file), "16000");
  EXPECT_EQ(test::soxi("c", file), "1");
  EXPECT_EQ(test::soxi("s", file), "6");
  EXPECT_EQ(test::soxi("b", file), "16");
}

// With no samples the write loop never runs, so this shows that opening and closing alone still
// produce a complete header.
TEST(WavCodec, EmptyPcmGivesAHeaderOnlyWav) {
  auto wav = build_wav_from_pcm({}, kRecordingSampleRate);
  ASSERT_TRUE(wav) << wav.error();
  EXPECT_EQ(*wav, test::pcm16_wav(1, 16000, {}));
}

TEST(WavCodec, ReadsOnlyIntegerPcmOfAtMostSixteenBits) {
  const std::string open_prefix = "OPEN: ";
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* error;  // nullptr: reads
  };
  // The same PCM data under the extensible format tag, which libsndfile reports as WAVEX and not
  // as plain WAV.
  std::vector<uint8_t> extensible = test::wav_file(0xFFFE, 1, 16000, 16, test::le16({5, -5}));
  const Case cases[] = {
      {"16-bit mono", test::pcm16_wav(1, 16000, {1, 2, 3}), nullptr},
      {"16-bit extensible", extensible, nullptr},
      {"8-bit", test::wav_file(1, 1, 8000, 8, {128, 129, 127}), nullptr},
      {"24-bit", test::wav_file(1, 1, 16000, 24, {0, 0, 1, 0, 0, 2}),
       "Could not read WAV sample: 24-bit samples are wider than 16 bits"},
      {"32-bit", test::wav_file(1, 1, 16000, 32, {0, 0, 0, 1}),
       "Could not read WAV sample: 32-bit samples are wider than 16 bits"},
      {"float", test::wav_file(3, 1, 16000, 32, {0, 0, 0x80, 0x3f}),
       "Could not read WAV sample: floating-point samples are not 16-bit integers"},
  };
  for (const auto& c : cases) {
    auto read = decode_wav_bytes(c.file, open_prefix);
    if (c.error) {
      // ASSERT, not EXPECT, because the next line asks for an error that exists only on failure.
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error(), c.error) << c.name;
    } else {
      EXPECT_TRUE(read) << c.name << ": " << read.error();
    }
  }
  auto ext = decode_wav_bytes(extensible, open_prefix);
  // The loop only shows that the extensible file opens; this confirms that its sample values come
  // through.
  EXPECT_EQ(ext->samples, (std::vector<int16_t>{5, -5}));
}

TEST(WavCodec, DataThatIsNoWavFailsWithTheOpenPrefix) {
  const auto whole = test::pcm16_wav(1, 16000, {1});
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {'h', 'e', 'l', 'l', 'o'},
      std::vector<uint8_t>(whole.begin(), whole.begin() + 20),  // cut inside the format chunk
  };
  for (const auto& input : inputs) {
    auto read = decode_wav_bytes(input, "Could not read recording WAV bytes: ");
    ASSERT_FALSE(read) << input.size() << " bytes";
    // rfind with position 0 can match only at the start, so this tests for the prefix and leaves
    // the library's own wording free.
    EXPECT_EQ(read.error().rfind("Could not read recording WAV bytes: ", 0), 0u) << read.error();
  }
}

TEST(WavCodec, StereoIsAveragedAndOtherRatesResampledToSixteenKilohertz) {
  // 0.5 s of a 440 Hz tone at 48 kHz, left and right of opposite loudness.
  const size_t frames = 24000;
  std::vector<int16_t> interleaved;
  for (size_t i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440 * i / 48000.0)));
    interleaved.push_back(v);
    // Half the left value, so the average peaks at (8000 + 4000) / 2 = 6000. Taking one channel
    // alone would peak near 8000 or 4000, outside the tolerance.
    interleaved.push_back(static_cast<int16_t>(v / 2));
  }
  DecodedWav wav{interleaved, 48000, 2};
  auto mono = to_recording_samples(wav);
  ASSERT_TRUE(mono) << mono.error();
  // 24000 frames * 16000 / 48000 = 8000.
  ASSERT_EQ(mono->size(), 8000u);
  // The tone survives at three quarters of the left channel's level.
  int16_t peak = *std::max_element(mono->begin() + 100, mono->end() - 100);
  EXPECT_NEAR(peak, 6000, 300);

  DecodedWav same{{1, 2, 3}, 16000, 1};
  EXPECT_EQ(*to_recording_samples(same), (std::vector<int16_t>{1, 2, 3}));
  DecodedWav cd{std::vector<int16_t>(44100, 100), 44100, 1};
  // One second at 44100 Hz must come out as exactly one second, although the ratio is not a whole
  // number.
  EXPECT_EQ(to_recording_samples(cd)->size(), 16000u);
}

}  // namespace
}  // namespace tavorin::files
