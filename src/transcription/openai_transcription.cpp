/*
 * Prepares audio for OpenAI's transcription endpoint, sends it and maps the JSON reply to a
 * transcript. Before an upload, a file can be checked by size, extension and WAV header, or raw
 * samples can be wrapped as a WAV. The request chooses model and reply format together, and the
 * same choice decides whether missing speaker labels are worth a warning. Mapping is strict about
 * types but lenient about absent members, and it drops blank segments and words. Hard problems
 * come back as errors, while doubts about quality are collected as warnings that let the work go
 * on.
 */
#include "transcription/openai_transcription.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/ascii.h"
#include "common/json.h"
#include "common/unicode_space.h"
#include "common/utf8.h"

namespace tavorin::transcription {
namespace {

// Compared after lowercasing, so the entries must stay in lower case.
constexpr std::array<std::string_view, 12> kAcceptedExtensions = {"wav", "mp3", "m4a",  "aac",  "ogg",  "oga",
                                                                  "mp4", "mov", "webm", "flac", "mpga", "mpeg"};
constexpr size_t kBodyPrefixChars = 240;

std::string trimmed(std::string_view text) { return std::string(trim_unicode_space(text)); }

std::string low_rate_warning(uint32_t rate) {
  return "Sample rate " + std::to_string(rate) + " Hz is below 16 kHz; transcription accuracy may suffer.";
}

// --- The WAV header, read only as far as the format and data chunks. ---

struct WavHeader {
  uint16_t channels = 0;
  uint32_t sample_rate = 0;
  uint16_t bits_per_sample = 0;
  uint64_t data_bytes = 0;
};

// The top byte is widened to unsigned first, since shifting it as an int could reach the sign bit.
// Bytes 80 3E 00 00 give 0x3E80, which is 16000.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Walks the chunks in file order and stops at the data chunk, whose samples are not read. On
// success the channel count is above zero and the sample width is a non-zero multiple of 8, which
// the caller's divisions rely on.
Result<WavHeader> read_wav_header(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("the file could not be opened");
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return fail("not a RIFF/WAVE file");
  WavHeader header;
  bool have_format = false;
  for (;;) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) return fail("no data chunk");
    uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return fail("the format chunk is too short");
      unsigned char format[16];
      if (!in.read(reinterpret_cast<char*>(format), 16)) return fail("the format chunk is cut off");
      // Offsets within the format chunk: channels at 2, sample rate at 4, bits per sample at 14.
      header.channels = le16(format + 2);
      header.sample_rate = le32(format + 4);
      header.bits_per_sample = le16(format + 14);
      if (header.channels == 0) return fail("the format names no channels");
      if (header.bits_per_sample == 0 || header.bits_per_sample % 8 != 0) return fail("unsupported sample width");
      have_format = true;
      // Skips the rest of the chunk and the pad byte that follows an odd size: 18 bytes leave 2 to
      // skip, 17 leave 1 and the pad.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return fail("the data chunk comes before the format chunk");
      header.data_bytes = size;
      return header;
    } else {
      // Other chunks are passed over the same way: one of 7 bytes takes 8 in the file.
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
}

// --- The reply, read strictly: a member of the wrong type spoils the whole. ---

struct Reader {
  // Holds the first type error; the methods return false on one, and the caller turns this text
  // into its own failure.
  std::string error;

  bool type_error(const std::string& where, const char* expected) {
    if (error.empty()) error = "invalid type at `" + where + "`: expected " + expected;
    return false;
  }
  // Null counts as absent wherever a member is optional.
  const Json* member(const Json& object, const char* key) {
    // The pointer refers into the object passed in, so that object must outlive its use.
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
  }
  bool number(const Json& object, const char* key, const std::string& where, std::optional<double>& out) {
    const Json* value = member(object, key);
    // An absent member is a success that leaves the output empty; only a present value of another
    // type fails.
    if (!value) return true;
    if (!value->is_number()) return type_error(where + key, "a number");
    out = value->get<double>();
    return true;
  }
  bool text(const Json& object, const char* key, const std::string& where, std::optional<std::string>& out) {
    const Json* value = member(object, key);
    if (!value) return true;
    if (!value->is_string()) return type_error(where + key, "a string");
    out = value->get<std::string>();
    return true;
  }
  // Words that have text once trimmed; absent when none remains.
  bool words(const Json& object, const std::string& where, std::optional<std::vector<TranscriptWord>>& out) {
    const Json* list = member(object, "words");
    if (!list) return true;
    if (!list->is_array()) return type_error(where + "words", "an array");
    std::vector<TranscriptWord> kept;
    for (size_t i = 0; i < list->size(); ++i) {
      const Json& raw = (*list)[i];
      std::string at = where + "words[" + std::to_string(i) + "].";
      // Drops the trailing dot, so the path reads "words[3]" rather than "words[3].".
      if (!raw.is_object()) return type_error(at.substr(0, at.size() - 1), "an object");
      std::optional<std::string> word;
      std::optional<double> start, end;
      if (!text(raw, "word", at, word) || !number(raw, "start", at, start) || !number(raw, "end", at, end))
        return false;
      // Comes after the type checks, so a blank word with a malformed time still fails the reply.
      if (!word || trim_unicode_space(*word).empty()) continue;
      kept.push_back(TranscriptWord{trimmed(*word), seconds_to_ms(start), seconds_to_ms(end)});
    }
    // Leaves the output absent instead of empty, so a list that is present has a first and a last
    // word.
    if (!kept.empty()) out = std::move(kept);
    return true;
  }
};

// Turns a mean log probability into a value from 0 to 1: -0.5 gives about 0.61, anything above 0
// is capped at 1, and a result that is not finite becomes 0.
std::optional<float> confidence_of(std::optional<double> avg_logprob) {
  if (!avg_logprob) return std::nullopt;
  float e = std::exp(static_cast<float>(*avg_logprob));
  if (!std::isfinite(e)) return 0.0f;
  return std::min(1.0f, e);
}

}  // namespace

OpenAiModelChoice choose_openai_model(std::string_view value) {
  if (value == "cloud:gpt-4o-transcribe-mini") return {"gpt-4o-mini-transcribe", "verbose_json", true};
  if (value == "cloud:gpt-4o-transcribe-diarize") return {"gpt-4o-transcribe-diarize", "diarized_json", false};
  // Any other value, unknown ones included, ends up with this model.
  return {"gpt-4o-transcribe", "verbose_json", true};
}

uint64_t seconds_to_ms(std::optional<double> seconds) {
  // Absent, negative and non-finite times all become 0; 0.0625 seconds is 62.5 ms and rounds to
  // 63.
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return 0;
  double ms = std::round(*seconds * 1000.0);  // halves away from zero
  // The bound is 2 to the 64th, the first value that does not fit; converting it or anything
  // larger would be undefined, so it is capped.
  if (ms >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(ms);
}

Result<AudioPreflight> preflight_audio_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fail("Audio file not found: " + sanitize_utf8(path));
  uint64_t size = static_cast<uint64_t>(info.st_size);
  if (size == 0) return fail(kEmptyAudioFile);
  // A file of exactly the limit still passes.
  if (size > kOpenAiUploadLimitBytes)
    return fail("Audio file is " + std::to_string(size) + " bytes; OpenAI's 25 MB upload limit must be respected.");
  std::string name = std::filesystem::path(path).filename().string();
  size_t dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  std::string raw_extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
  // Also reached by a name that ends in a dot, whose extension is empty.
  if (raw_extension.empty() || !is_valid_utf8(raw_extension)) return fail(kNoExtension);
  AudioPreflight out;
  out.extension = ascii_lowercase(raw_extension);
  bool accepted = false;
  for (auto ext : kAcceptedExtensions) accepted = accepted || ext == out.extension;
  if (!accepted)
    return fail("Unsupported audio extension `" + out.extension + "`. Use WAV, MP3, M4A, AAC, OGG, FLAC, or WebM.");
  if (out.extension == "wav") {
    auto header = read_wav_header(path);
    if (!header) {
      // An unreadable header is only a warning, and the duration then stays unset.
      out.warnings.push_back("Could not parse WAV header for preflight checks (" + header.error() +
                             "); proceeding anyway.");
    } else {
      // For 32000 data bytes at 16 bits, mono and 16000 Hz: 16000 samples, 16000 frames, 1000 ms.
      uint64_t samples = header->data_bytes / (header->bits_per_sample / 8);
      uint64_t frames = samples / header->channels;
      // A header may claim a rate of 0; dividing by 1 instead avoids a division by zero, and the
      // low-rate warning below still names the 0.
      uint64_t rate = header->sample_rate == 0 ? 1 : header->sample_rate;
      out.duration_ms = frames * 1000 / rate;
      if (header->sample_rate < 16000) out.warnings.push_back(low_rate_warning(header->sample_rate));
      if (*out.duration_ms < 500) out.warnings.push_back(kShortRecording);
    }
  }
  if (out.extension != "wav" && out.extension != "mp3" && out.extension != "m4a")
    out.warnings.push_back("Format `" + out.extension +
                           "` is supported but WAV/MP3/M4A is preferred for best accuracy.");
  return out;
}

std::vector<std::string> pcm_transcription_warnings(size_t sample_count, uint32_t sample_rate) {
  std::vector<std::string> warnings;
  if (sample_count == 0) warnings.push_back(kEmptyPcm);
  // A rate of 0 gets no warning here because encode_pcm16_wav refuses it as an error.
  if (sample_rate >= 1 && sample_rate < 16000) warnings.push_back(low_rate_warning(sample_rate));
  return warnings;
}

Result<std::string> encode_pcm16_wav(std::span<const int16_t> samples, uint32_t sample_rate) {
  if (sample_rate == 0) return fail(kInvalidSampleRate);
  uint64_t data_bytes = uint64_t{samples.size()} * 2;
  // The RIFF size field holds 32 bits and counts 36 header bytes besides the samples. The sum is
  // made in 64 bits, so it cannot wrap before the comparison.
  if (data_bytes + 36 > UINT32_MAX) return fail(kWavTooLarge);
  // The header also stores bytes per second, twice the rate for 16-bit mono, and that must fit 32
  // bits too.
  if (sample_rate > UINT32_MAX / 2) return fail(kSampleRateOverflow);
  std::string wav;
  wav.reserve(44 + data_bytes);
  // Writes byte by byte, lowest first, so the result does not depend on the machine's byte order.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto put16 = [&](uint16_t v) {
    wav.push_back(static_cast<char>(v & 0xff));
    wav.push_back(static_cast<char>(v >> 8));
  };
  wav += "RIFF";
  // Counts everything after this field: 16000 samples are 32000 bytes, so it holds 32036 and the
  // file is 32044 bytes long.
  put32(static_cast<uint32_t>(36 + data_bytes));
  wav += "WAVEfmt ";
  // The format chunk: 16 bytes long, PCM, one channel, then the rate, bytes per second, bytes per
  // frame and bits per sample.
  put32(16);
  put16(1);
  put16(1);
  put32(sample_rate);
  put32(sample_rate * 2);
  put16(2);
  put16(16);
  wav += "data";
  put32(static_cast<uint32_t>(data_bytes));
  for (int16_t s : samples) put16(static_cast<uint16_t>(s));
  return wav;
}

Result<TranscriptionResult> openai_response_to_result(std::string_view body) {
  TAVORIN_TRY(Json reply, parse_json(body));
  Reader read;
  if (!reply.is_object()) return fail("invalid type: expected an object");
  // The one required member; an empty string is accepted, a missing or null one is not.
  auto text_member = reply.find("text");
  if (text_member == reply.end() || text_member->is_null()) return fail("missing field `text`");
  if (!text_member->is_string()) return fail("invalid type at `text`: expected a string");
  TranscriptionResult result;
  std::optional<double> duration;
  if (!read.text(reply, "language", "", result.language) || !read.number(reply, "duration", "", duration))
    return fail(read.error);

  // Numbers speakers by first appearance among the kept segments.
  std::map<std::string, uint32_t> speakers;
  if (const Json* segments = read.member(reply, "segments")) {
    if (!segments->is_array()) return fail("invalid type at `segments`: expected an array");
    for (size_t i = 0; i < segments->size(); ++i) {
      const Json& raw = (*segments)[i];
      std::string at = "segments[" + std::to_string(i) + "].";
      if (!raw.is_object()) return fail("invalid type at `segments[" + std::to_string(i) + "]`: expected an object");
      std::optional<std::string> text, speaker;
      std::optional<double> start, end, avg_logprob, no_speech_prob;
      TranscriptSegment segment;
      if (!read.text(raw, "text", at, text) || !read.text(raw, "speaker", at, speaker) ||
          !read.number(raw, "start", at, start) || !read.number(raw, "end", at, end) ||
          !read.number(raw, "avg_logprob", at, avg_logprob) ||
          !read.number(raw, "no_speech_prob", at, no_speech_prob) || !read.words(raw, at, segment.words))
        return fail(read.error);
      // Skipped only after all members were checked, so a wrong type in a blank segment still
      // fails the whole reply.
      if (!text || trim_unicode_space(*text).empty()) continue;
      segment.text = trimmed(*text);
      if (speaker) {
        // The size is taken before the insertion, so labels A, B, A get 0, 1, 0; for a known label
        // the stored number is returned.
        auto [it, added] = speakers.try_emplace(*speaker, static_cast<uint32_t>(speakers.size()));
        segment.speaker_label = *speaker;
        segment.speaker_id = it->second;
      }
      segment.start_ms = seconds_to_ms(start);
      segment.end_ms = seconds_to_ms(end);
      segment.confidence = confidence_of(avg_logprob);
      result.segments.push_back(std::move(segment));
    }
  }
  std::optional<std::vector<TranscriptWord>> top_words;
  if (!read.words(reply, "", top_words)) return fail(read.error);
  result.text = trimmed(text_member->get<std::string>());
  // Words at the top level matter only when no segment was kept; they then form one segment
  // running from the first word's start to the last word's end.
  if (result.segments.empty() && top_words && !result.text.empty()) {
    TranscriptSegment only;
    only.start_ms = top_words->front().start_ms;
    only.end_ms = top_words->back().end_ms;
    only.text = result.text;
    only.words = std::move(top_words);
    result.segments.push_back(std::move(only));
  }
  if (duration) result.duration_ms = seconds_to_ms(duration);
  return result;
}

std::string parse_failure(const std::string& description, std::string_view body) {
  size_t end = 0;
  // Advances by whole characters, so the cut never splits one: an "é" counts once though it takes
  // two bytes.
  for (size_t chars = 0; end < body.size() && chars < kBodyPrefixChars; ++chars) end += decode_utf8(body, end).length;
  return "OpenAI transcription JSON parse failed: " + description +
         ". Body prefix: " + std::string(body.substr(0, end));
}

// Compares by exact text and appends in order, so a warning repeated within the extra list is also
// added just once.
void merge_warnings(TranscriptionResult& result, const std::vector<std::string>& extra) {
  for (const auto& warning : extra)
    if (std::find(result.warnings.begin(), result.warnings.end(), warning) == result.warnings.end())
      result.warnings.push_back(warning);
}

bool debug_transcription_enabled() {
  const char* value = std::getenv(kDebugTranscriptionVariable);
  // Only "1" and "true" in any case switch it on; "yes" or "0" do not.
  return value && (std::string_view(value) == "1" || equals_ignoring_ascii_case(value, "true"));
}

Result<TranscriptionResult> request_openai_audio_transcription(http::Client& client, const http::Request& endpoint,
                                                               AudioUpload upload, const std::string& api_key,
                                                               std::string_view cloud_model_value) {
  // A blank key is refused before anything is sent.
  if (trim_unicode_space(api_key).empty()) return fail(kEmptyOpenAiKey);
  OpenAiModelChoice choice = choose_openai_model(cloud_model_value);
  // Works on a copy, so the caller's endpoint gains neither the key nor the form and can be used
  // again.
  http::Request request = endpoint;
  request.method = "POST";
  // The key goes exactly as given; the client refuses one that would break the header.
  request.headers.emplace_back("Authorization", "Bearer " + api_key);
  http::Form form;
  form.add_bytes("file", std::move(upload.bytes), std::move(upload.file_name), std::move(upload.content_type));
  form.add_text("model", choice.model);
  form.add_text("response_format", choice.response_format);
  // Asked for only with the choices whose reply format is verbose_json.
  if (choice.timestamp_parts) {
    form.add_text("timestamp_granularities[]", "segment");
    form.add_text("timestamp_granularities[]", "word");
  }
  request.form = std::move(form);

  http::Outcome got = client.send(request);
  // No complete reply arrived; a reply with an error status is handled separately below, with its
  // body in the message.
  if (!got.completed()) return fail(kRequestFailed + got.cause);
  // Cleaned once here, so the error texts, the debug output and the parser all see valid UTF-8.
  std::string body = sanitize_utf8(got.body);
  if (!http::is_success(got.status))
    return fail("OpenAI transcription error (" + http::status_with_reason(got.status) + "): " + body);
  // Printed before parsing, so a reply that cannot be mapped is still shown.
  if (debug_transcription_enabled())
    std::fprintf(stderr, "[tavorin][transcription] raw OpenAI response (%s): %s\n", choice.model.c_str(), body.c_str());
  auto mapped = openai_response_to_result(body);
  if (!mapped) return fail(parse_failure(mapped.error(), body));
  TranscriptionResult result = std::move(mapped).value();
  if (choice.model == "gpt-4o-transcribe-diarize") {
    bool labelled = false;
    // One labelled segment is enough to suppress the warning; a reply without segments gets it.
    for (const auto& segment : result.segments) labelled = labelled || segment.speaker_label.has_value();
    if (!labelled) result.warnings.push_back(kNoSpeakers);
  }
  return result;
}

}  // namespace tavorin::transcription
