// WAV reading and writing (libsndfile) and the conversion of recordings to the
// stored form, 16 kHz mono signed 16-bit (libsamplerate).
//
// Readers take only 8- and 16-bit integer PCM: wider integer and floating-point
// data would have to be narrowed, which the stored form does not do silently, so
// it is refused with "Could not read WAV sample: " and the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace tavorin::files {

inline constexpr uint32_t kRecordingSampleRate = 16000;

inline constexpr const char* kReadSampleFailed = "Could not read WAV sample: ";
inline constexpr const char* kCreateWavBufferFailed = "Could not create export WAV buffer: ";
inline constexpr const char* kWriteWavSampleFailed = "Could not write WAV sample: ";
inline constexpr const char* kFinalizeWavFailed = "Could not finalize export WAV: ";
inline constexpr const char* kResampleFailed = "Could not resample recording: ";

// Interleaved samples as the file holds them.
struct DecodedWav {
  std::vector<int16_t> samples;
  uint32_t sample_rate = 0;
  uint32_t channels = 0;
};

// Reads a WAV file held in memory. A file that does not open as WAV fails with
// `open_prefix` + the reader's message; a sample format other than 8/16-bit
// integer PCM fails with "Could not read WAV sample: " + reason.
Result<DecodedWav> decode_wav_bytes(std::span<const uint8_t> bytes, const std::string& open_prefix);
// The same from an open file descriptor (not closed here).
Result<DecodedWav> decode_wav_fd(int fd, const std::string& open_prefix);

// How a reader words its failures, and a check of the format that runs once
// the file is known to be WAV, before any sample is read (its failure is the
// answer as it is).
struct WavReadOptions {
  std::string open_prefix;
  std::string sample_prefix = kReadSampleFailed;
  std::function<Status(uint32_t channels, uint32_t sample_rate)> check_format = {};
};
Result<DecodedWav> decode_wav_fd(int fd, const WavReadOptions& options);

// Averages the channels into one and resamples to 16000 Hz; the result has
// round(frames * 16000 / rate) samples. Error: "Could not resample recording: " + cause.
Result<std::vector<int16_t>> to_recording_samples(const DecodedWav& wav);
// Resamples mono samples from `sample_rate` to 16000 Hz (unchanged at 16000).
Result<std::vector<int16_t>> resample_to_recording_rate(std::vector<int16_t> mono, uint32_t sample_rate);

// A 44-byte-header RIFF/WAVE file (PCM, 1 channel, 16-bit) holding the
// little-endian samples in `pcm` at `sample_rate`; a trailing odd byte is ignored.
// Errors: "Could not create export WAV buffer: ", "Could not write WAV sample: ",
// "Could not finalize export WAV: " + cause.
Result<std::vector<uint8_t>> build_wav_from_pcm(std::span<const uint8_t> pcm, uint32_t sample_rate);

// The same header written over the first 44 bytes of `wav`, whose remaining
// bytes (an even count) are the little-endian samples: a reader of large
// recordings places them there directly. Error: "Could not finalize export WAV:
// " + cause when the samples do not fit a WAV's 32-bit sizes.
inline constexpr size_t kPcmWavHeaderBytes = 44;
Status write_pcm_wav_header(std::span<uint8_t> wav, uint32_t sample_rate);
// The header alone, for `data_bytes` (even) of samples that follow it elsewhere.
Status write_pcm_wav_header(std::span<uint8_t, kPcmWavHeaderBytes> header, uint64_t data_bytes, uint32_t sample_rate);

}  // namespace tavorin::files
