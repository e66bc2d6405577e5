/*
 * Turns WAV data into interleaved 16-bit samples, brings samples to 16 kHz mono, and writes mono
 * PCM out as WAV. Both decoders open a libsndfile handle, one over a MemoryFile and one over a
 * descriptor, and hand it to read_all, which refuses unsupported formats before reading.
 * to_recording_samples mixes the channels and passes the result to resample_to_recording_rate.
 * build_wav_from_pcm writes through the same MemoryFile callbacks, while write_pcm_wav_header lays
 * out the 44 bytes by hand without a library. The functions that open a file or a converter check
 * first that its library loaded.
 */
#include "files/wav_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/libsamplerate.h"
#include "common/libsndfile.h"

namespace tavorin::files {
namespace {

// A byte buffer seen through libsndfile's virtual I/O: read-only over a span,
// or growing on write.
struct MemoryFile {
  // Null when writing, which makes vio_read report end of data.
  const uint8_t* read_data = nullptr;
  // Null when reading, which makes vio_write store nothing. The vector belongs to the caller and
  // must outlive the handle.
  std::vector<uint8_t>* write_data = nullptr;
  // The span's length when reading; when writing, vio_write keeps it equal to the vector's size.
  sf_count_t size = 0;
  // One cursor shared by reads, writes and seeks. It may lie past size after a seek.
  sf_count_t position = 0;
};

sf_count_t vio_length(void* user) { return static_cast<MemoryFile*>(user)->size; }

// A target before the start returns -1 and leaves the cursor where it was. A target past the end
// is accepted: a later read there gives 0 bytes, and a later write fills the gap with zeros
// through resize.
sf_count_t vio_seek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : 0;
  sf_count_t target = base + offset;
  if (target < 0) return -1;
  file->position = target;
  return target;
}

sf_count_t vio_read(void* out, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  if (!file->read_data || file->position >= file->size || count <= 0) return 0;
  // Clips the last read to what is left: with size 100 and position 90, a request for 64 bytes
  // copies 10.
  sf_count_t n = std::min(count, file->size - file->position);
  std::memcpy(out, file->read_data + file->position, static_cast<size_t>(n));
  file->position += n;
  return n;
}

sf_count_t vio_write(const void* in, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  if (!file->write_data || count <= 0) return 0;
  auto end = static_cast<size_t>(file->position + count);
  // Grows only when the write runs past the end, so going back to rewrite the header overwrites
  // bytes in place and keeps the samples after them. The resize must come before the copy, which
  // needs the room and the possibly moved data pointer.
  if (end > file->write_data->size()) file->write_data->resize(end);
  std::memcpy(file->write_data->data() + file->position, in, static_cast<size_t>(count));
  file->position += count;
  file->size = static_cast<sf_count_t>(file->write_data->size());
  return count;
}

sf_count_t vio_tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

SF_VIRTUAL_IO memory_io() { return SF_VIRTUAL_IO{&vio_length, &vio_seek, &vio_read, &vio_write, &vio_tell}; }

// Files exist only once the library is loaded.
struct SndfileCloser {
  // The result of sf_close is dropped here, which suits read handles. build_wav_from_pcm holds a
  // raw handle instead because it has to report that result.
  void operator()(SNDFILE* file) const { load_libsndfile()->sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// With a null handle, sf_strerror describes the last failed open, so call this right after the
// open. The text is copied into a string before it is tested for being empty.
std::string describe_open_failure(const Libsndfile& libsndfile, SNDFILE* file) {
  std::string message = libsndfile.sf_strerror(file);
  return message.empty() ? "unreadable WAV data" : message;
}

// Checks the container and sample encoding, then reads every sample.
Result<DecodedWav> read_all(const Libsndfile& libsndfile, SNDFILE* file, const SF_INFO& info,
                            const WavReadOptions& options) {
  const std::string& open_prefix = options.open_prefix;
  int container = info.format & SF_FORMAT_TYPEMASK;
  // WAVEX is the extensible header variant, which can carry the same integer PCM, so both are
  // accepted.
  if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) return fail(open_prefix + "not a RIFF/WAVE file");
  // Must precede the casts to unsigned below, where a negative value would turn into a huge one.
  // It also keeps the read block from having zero length.
  if (info.channels <= 0 || info.samplerate <= 0) return fail(open_prefix + "invalid WAV format header");
  // An empty std::function throws when called, hence the test. The check comes before the encoding
  // switch, so its failure wins over a complaint about, say, 24-bit samples.
  if (options.check_format) {
    TAVORIN_CHECK(options.check_format(static_cast<uint32_t>(info.channels), static_cast<uint32_t>(info.samplerate)));
  }
  // The two 8-bit encodings pass because libsndfile widens them to the 16-bit scale: the unsigned
  // byte 129, one step above the midpoint 128, is read as 256.
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: break;
    case SF_FORMAT_PCM_24: return fail(options.sample_prefix + "24-bit samples are wider than 16 bits");
    case SF_FORMAT_PCM_32: return fail(options.sample_prefix + "32-bit samples are wider than 16 bits");
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE: return fail(options.sample_prefix + "floating-point samples are not 16-bit integers");
    // Encodings outside the list, such as mu-law, count as a file that cannot be opened, so they
    // get the open prefix and not the sample prefix.
    default: return fail(open_prefix + "unsupported WAV sample encoding");
  }

  DecodedWav wav;
  wav.sample_rate = static_cast<uint32_t>(info.samplerate);
  wav.channels = static_cast<uint32_t>(info.channels);
  if (info.frames > 0) wav.samples.reserve(static_cast<size_t>(info.frames) * wav.channels);
  constexpr sf_count_t kFramesPerRead = 1 << 15;
  // Sized in samples, not frames: stereo needs 32768 * 2 = 65536 entries.
  std::vector<int16_t> block(static_cast<size_t>(kFramesPerRead) * wav.channels);
  while (true) {
    // Returns whole frames, so the count is multiplied by the channels when the block is appended.
    // The last block is usually shorter and only its filled part is copied.
    sf_count_t frames = libsndfile.sf_readf_short(file, block.data(), kFramesPerRead);
    if (frames <= 0) break;
    wav.samples.insert(wav.samples.end(), block.begin(), block.begin() + frames * wav.channels);
  }
  // A read of 0 frames means either the end of the data or a failure; only the handle's error
  // state tells them apart. On failure the samples read so far are discarded.
  if (libsndfile.sf_error(file) != SF_ERR_NO_ERROR) return fail(options.sample_prefix + libsndfile.sf_strerror(file));
  return wav;
}

}  // namespace

Result<DecodedWav> decode_wav_bytes(std::span<const uint8_t> bytes, const std::string& open_prefix) {
  const Result<Libsndfile>& libsndfile = load_libsndfile();
  if (!libsndfile) return fail(open_prefix + libsndfile.error());
  MemoryFile memory{bytes.data(), nullptr, static_cast<sf_count_t>(bytes.size()), 0};
  SF_VIRTUAL_IO io = memory_io();
  SF_INFO info{};
  // libsndfile keeps the pointer to memory for its callbacks. Since file is declared after memory,
  // it is destroyed and closed first, while memory still exists.
  SndfilePtr file(libsndfile->sf_open_virtual(&io, SFM_READ, &info, &memory));
  if (!file) return fail(open_prefix + describe_open_failure(*libsndfile, nullptr));
  // Leaves the sample prefix at its default and sets no format check.
  return read_all(*libsndfile, file.get(), info, WavReadOptions{open_prefix});
}

Result<DecodedWav> decode_wav_fd(int fd, const std::string& open_prefix) {
  return decode_wav_fd(fd, WavReadOptions{open_prefix});
}

Result<DecodedWav> decode_wav_fd(int fd, const WavReadOptions& options) {
  const Result<Libsndfile>& libsndfile = load_libsndfile();
  if (!libsndfile) return fail(options.open_prefix + libsndfile.error());
  SF_INFO info{};
  // With close_desc at 0, closing the handle leaves the descriptor open on success and failure
  // alike, so the caller still has to close it.
  SndfilePtr file(libsndfile->sf_open_fd(fd, SFM_READ, &info, /*close_desc=*/0));
  if (!file) return fail(options.open_prefix + describe_open_failure(*libsndfile, nullptr));
  return read_all(*libsndfile, file.get(), info, options);
}

Result<std::vector<int16_t>> resample_to_recording_rate(std::vector<int16_t> mono, uint32_t sample_rate) {
  // Both cases return the input before the library is loaded, so recordings already at 16 kHz do
  // not depend on libsamplerate.
  if (sample_rate == kRecordingSampleRate || mono.empty()) return mono;
  const Result<Libsamplerate>& libsamplerate = load_libsamplerate();
  if (!libsamplerate) return fail(std::string(kResampleFailed) + libsamplerate.error());
  double ratio = static_cast<double>(kRecordingSampleRate) / sample_rate;
  // Has to run before the integer division below: a rate of 0 gives an infinite ratio, which is
  // refused here. libsamplerate takes ratios from 1/256 to 256, so rates below 62.5 Hz or above
  // 4096000 Hz fail too.
  if (libsamplerate->src_is_valid_ratio(ratio) == 0)
    return fail(std::string(kResampleFailed) + "sample rate out of range");
  // Adding half the divisor rounds to nearest: 101 samples at 44100 Hz give (1616000 + 22050) /
  // 44100 = 37, where plain division would give 36. The product is taken in 64 bits because 32
  // would wrap above 268435 samples.
  auto target =
      static_cast<size_t>((static_cast<uint64_t>(mono.size()) * kRecordingSampleRate + sample_rate / 2) / sample_rate);

  int error = 0;
  // src_delete returns a pointer, which is why the deleter type is spelled out. It frees the
  // converter on the early error returns as well.
  std::unique_ptr<SRC_STATE, SRC_STATE* (*)(SRC_STATE*)> state(libsamplerate->src_new(SRC_SINC_FASTEST, 1, &error),
                                                               libsamplerate->src_delete);
  if (!state) return fail(std::string(kResampleFailed) + libsamplerate->src_strerror(error));

  // Blocks keep the float copies small for an hour of audio.
  constexpr size_t kBlock = 1 << 16;
  std::vector<float> in(kBlock);
  // Room for one block's output plus a margin: from 48000 Hz that is 21845 + 64 = 21909 samples.
  // If the output still fills up, the unused input is offered again on the next pass.
  std::vector<float> out(static_cast<size_t>(kBlock * ratio) + 64);
  std::vector<int16_t> result;
  result.reserve(target + 64);
  std::vector<int16_t> converted(out.size());
  size_t consumed = 0;
  bool finished = false;
  while (!finished) {
    // Becomes 0 once all input is used, and the passes after that only drain the converter.
    size_t available = std::min(kBlock, mono.size() - consumed);
    libsamplerate->src_short_to_float_array(mono.data() + consumed, in.data(), static_cast<int>(available));
    SRC_DATA data{};
    data.data_in = in.data();
    data.data_out = out.data();
    data.input_frames = static_cast<long>(available);
    data.output_frames = static_cast<long>(out.size());
    // Set only when this block reaches the end of mono; setting it earlier would make the
    // converter treat a block boundary as the end of the recording.
    data.end_of_input = consumed + available == mono.size() ? 1 : 0;
    data.src_ratio = ratio;
    if (int rc = libsamplerate->src_process(state.get(), &data); rc != 0)
      return fail(std::string(kResampleFailed) + libsamplerate->src_strerror(rc));
    // Advances by what the converter took, not by what was offered, so no input is skipped when it
    // stops early.
    consumed += static_cast<size_t>(data.input_frames_used);
    libsamplerate->src_float_to_short_array(out.data(), converted.data(), static_cast<int>(data.output_frames_gen));
    result.insert(result.end(), converted.begin(), converted.begin() + data.output_frames_gen);
    // At the end of input the converter drains its delay line over further calls
    // until it produces nothing more.
    finished = data.end_of_input && data.input_frames_used == data.input_frames && data.output_frames_gen == 0;
    // Bounds the loop if the converter keeps producing: once the result is more than a full output
    // buffer past the target, the rest would be cut off below anyway.
    if (result.size() > target + out.size()) break;
  }
  // The filter's rounding leaves the length a sample or two away from the exact
  // ratio; the stored length is the exact one, so durations agree everywhere.
  result.resize(target, 0);
  return result;
}

Result<std::vector<int16_t>> to_recording_samples(const DecodedWav& wav) {
  std::vector<int16_t> mono;
  // A channel count of 0 is handled as mono, which also keeps it out of the division below.
  if (wav.channels <= 1) {
    mono = wav.samples;
  } else {
    // Integer division drops the samples of an incomplete last frame.
    size_t frames = wav.samples.size() / wav.channels;
    mono.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
      int32_t sum = 0;
      for (uint32_t c = 0; c < wav.channels; ++c) sum += wav.samples[f * wav.channels + c];
      // The cast of the channel count matters: an unsigned divisor would convert a negative sum to
      // a large positive number. Division truncates toward zero, so 3 and -8 average to -2.
      mono[f] = static_cast<int16_t>(sum / static_cast<int32_t>(wav.channels));
    }
  }
  return resample_to_recording_rate(std::move(mono), wav.sample_rate);
}

Result<std::vector<uint8_t>> build_wav_from_pcm(std::span<const uint8_t> pcm, uint32_t sample_rate) {
  const Result<Libsndfile>& libsndfile = load_libsndfile();
  if (!libsndfile) return fail(std::string(kCreateWavBufferFailed) + libsndfile.error());
  std::vector<uint8_t> out;
  out.reserve(pcm.size() + 64);
  // Starts empty with the cursor at 0. Both memory and out must stay in place until sf_close,
  // which still writes through them.
  MemoryFile memory{nullptr, &out, 0, 0};
  SF_VIRTUAL_IO io = memory_io();
  SF_INFO info{};
  info.samplerate = static_cast<int>(sample_rate);
  info.channels = 1;
  // SF_ENDIAN_FILE keeps the container's own byte order, which for RIFF is little-endian.
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_FILE;
  SNDFILE* file = libsndfile->sf_open_virtual(&io, SFM_WRITE, &info, &memory);
  if (!file) return fail(std::string(kCreateWavBufferFailed) + describe_open_failure(*libsndfile, nullptr));

  constexpr size_t kSamplesPerWrite = 1 << 16;
  std::vector<int16_t> block(kSamplesPerWrite);
  size_t total = pcm.size() / 2;
  for (size_t done = 0; done < total;) {
    size_t n = std::min(kSamplesPerWrite, total - done);
    for (size_t i = 0; i < n; ++i) {
      size_t at = (done + i) * 2;
      // sf_write_short expects host-order values, so each is built from its low byte and then its
      // high byte: 0x34, 0x12 becomes 0x1234, and 0xFF, 0xFF becomes -1.
      block[i] = static_cast<int16_t>(static_cast<uint16_t>(pcm[at]) | (static_cast<uint16_t>(pcm[at + 1]) << 8));
    }
    if (libsndfile->sf_write_short(file, block.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n)) {
      // The message is copied before the close, since the handle it is asked from is gone
      // afterwards.
      std::string cause = libsndfile->sf_strerror(file);
      libsndfile->sf_close(file);
      return fail(kWriteWavSampleFailed + cause);
    }
    done += n;
  }
  // Closing completes the header's sizes, so out is a finished file only after this succeeds. The
  // handle no longer exists, so the error text comes from the returned code.
  if (int rc = libsndfile->sf_close(file); rc != 0)
    return fail(std::string(kFinalizeWavFailed) + libsndfile->sf_error_number(rc));
  out.resize(static_cast<size_t>(memory.size));
  return out;
}

}  // namespace tavorin::files

namespace tavorin::files {

Status write_pcm_wav_header(std::span<uint8_t> wav, uint32_t sample_rate) {
  // first<kPcmWavHeaderBytes>() requires at least 44 bytes, so the length is tested before it.
  // Exactly 44 is allowed and describes a file with no samples.
  if (wav.size() < kPcmWavHeaderBytes) return fail(std::string(kFinalizeWavFailed) + "no room for the header");
  return write_pcm_wav_header(wav.first<kPcmWavHeaderBytes>(), wav.size() - kPcmWavHeaderBytes, sample_rate);
}

Status write_pcm_wav_header(std::span<uint8_t, kPcmWavHeaderBytes> header, uint64_t data_bytes, uint32_t sample_rate) {
  // The RIFF size field counts everything after its own 8 bytes, which is data_bytes + 36, and
  // must fit 32 bits. The largest even data_bytes that passes is 4294967258.
  if (data_bytes + kPcmWavHeaderBytes - 8 > UINT32_MAX)
    return fail(std::string(kFinalizeWavFailed) + "recording too long for a WAV file");
  // A single cursor that both lambdas advance, so the order of the calls below is the file layout.
  // Their widths add up to exactly 44 bytes; changing one shifts every later field.
  uint8_t* at = header.data();
  auto text = [&](const char* four) {
    std::memcpy(at, four, 4);
    at += 4;
  };
  auto le = [&](uint32_t value, int bytes) {
    // Lowest byte first whatever the host's order: 16000 is 0x3E80 and goes out as 80 3E 00 00.
    for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(value >> (8 * i));
  };
  text("RIFF");
  // For one second at 16000 Hz, data_bytes is 32000, so this field holds 32036 and the data size
  // at the end holds 32000.
  le(static_cast<uint32_t>(data_bytes + kPcmWavHeaderBytes - 8), 4);
  text("WAVE");
  text("fmt ");
  le(16, 4);  // format chunk size
  le(1, 2);   // integer PCM
  le(1, 2);   // one channel
  le(sample_rate, 4);
  le(sample_rate * 2, 4);  // bytes per second
  le(2, 2);                // bytes per frame
  le(16, 2);               // bits per sample
  text("data");
  le(static_cast<uint32_t>(data_bytes), 4);
  return ok_status();
}

}  // namespace tavorin::files
