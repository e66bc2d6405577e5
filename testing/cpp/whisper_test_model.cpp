/*
 * Builds a whisper.cpp model file in memory whose decoder follows a fixed script instead of the
 * audio. Writer collects the header, mel filters, vocabulary, encoder and decoder in that order.
 * The encoder weights are random, but the decoder's attention outputs are zero, so the current
 * token alone decides the next. That choice is a table in the first decoder layer's MLP, built
 * from the same token directions as the embedding. One generator serves all random tensors, so
 * adding or moving a draw changes the values after it.
 */
#include "testing/cpp/whisper_test_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace tavorin::testing {
namespace {

// The multilingual vocabulary: whisper.cpp derives every special token id from
// this size (and accepts only it or the English-only 51864).
constexpr int32_t kVocab = 51865;
constexpr int32_t kAudioCtx = 1500;
constexpr int32_t kTextCtx = 448;
constexpr int32_t kMels = 80;
constexpr int32_t kFft = 201;
// This describes the whole file in the header; kTypeF16 has the same value but marks a single
// tensor.
constexpr int32_t kFtypeF16 = 1;
constexpr int32_t kTypeF32 = 0;
constexpr int32_t kTypeF16 = 1;

// Special token ids of a multilingual vocabulary.
constexpr int32_t kEot = 50257;
constexpr int32_t kSot = 50258;
constexpr int32_t kEnglish = 50259;
constexpr int32_t kTranslate = 50358;
constexpr int32_t kTranscribe = 50359;
constexpr int32_t kNoTimestamps = 50363;
constexpr int32_t kTimestamp0 = 50364;  // <|0.00|>, then one per 20 ms
// The segment's words take the ids from here on.
constexpr int32_t kFirstWord = 300;

// Deterministic uniform values, the same on every machine.
class Random {
 public:
  // The +1 keeps seed 0 from giving a zero state, which the xorshift steps could never leave.
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  float uniform(float range) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Scales the 32-bit state to 0..1, then to -range..range.
    return (static_cast<float>(state_) / 4294967296.0f * 2.0f - 1.0f) * range;
  }

 private:
  uint32_t state_;
};

// Converts to a 16-bit float by moving the exponent from bias 127 to bias 15 and keeping the top
// 10 mantissa bits. For 1.0 the exponent becomes 15 and the mantissa 0, giving 0x3c00.
uint16_t to_half(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  uint32_t sign = (bits >> 16) & 0x8000u;
  int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xff) - 127 + 15;
  uint32_t mantissa = bits & 0x7fffffu;
  if (exponent <= 0) {
    // Less than half of the smallest half-precision value, so only the sign is left.
    if (exponent < -10) return static_cast<uint16_t>(sign);
    // Subnormal results have no implicit leading one, so it is made explicit before the shift. For
    // 2^-15 the exponent is 0, the shift 14 and the result 0x200.
    mantissa |= 0x800000u;
    uint32_t shift = static_cast<uint32_t>(14 - exponent);
    uint32_t half = mantissa >> shift;
    if ((mantissa >> (shift - 1)) & 1u) ++half;
    return static_cast<uint16_t>(sign | half);
  }
  // Magnitudes from 65536 up become infinity.
  if (exponent >= 31) return static_cast<uint16_t>(sign | 0x7c00u);
  uint32_t half = sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13);
  // Bit 12 is the highest one dropped. A carry out of a full mantissa moves into the exponent,
  // which gives the next power of two as it should.
  if (mantissa & 0x1000u) ++half;  // round to nearest
  return static_cast<uint16_t>(half);
}

class Writer {
 public:
  void i32(int32_t v) { bytes_.append(reinterpret_cast<const char*>(&v), 4); }
  void f32(float v) { bytes_.append(reinterpret_cast<const char*>(&v), 4); }
  void raw(const std::string& s) { bytes_ += s; }

  // A tensor; `ne` fastest-varying first, as ggml counts.
  void tensor(const std::string& name, std::vector<int32_t> ne, const std::vector<float>& data, bool half) {
    // The loader reads dimension count, name length, type, dimensions, name and data in this
    // order. Nothing here checks the data length, so the caller must pass exactly the product of
    // `ne` values.
    i32(static_cast<int32_t>(ne.size()));
    i32(static_cast<int32_t>(name.size()));
    i32(half ? kTypeF16 : kTypeF32);
    for (int32_t n : ne) i32(n);
    raw(name);
    for (float v : data) {
      if (half) {
        uint16_t h = to_half(v);
        bytes_.append(reinterpret_cast<const char*>(&h), 2);
      } else {
        f32(v);
      }
    }
  }

  // Moves the buffer out, so call it last.
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

std::vector<float> filled(size_t n, float value) { return std::vector<float>(n, value); }

std::vector<float> random_values(Random& random, size_t n, float range) {
  std::vector<float> v(n);
  for (float& x : v) x = random.uniform(range);
  return v;
}

// Writes one attention block for width `s`. The key has no bias tensor, as in Whisper itself. A
// silent block still has random query, key and value weights, but its zero output projection
// cancels them.
void write_attention(Writer& w, Random& random, const std::string& prefix, int32_t s, bool silent) {
  auto n = static_cast<size_t>(s);
  w.tensor(prefix + ".query.weight", {s, s}, random_values(random, n * n, 0.05f), true);
  w.tensor(prefix + ".query.bias", {s}, random_values(random, n, 0.05f), false);
  w.tensor(prefix + ".key.weight", {s, s}, random_values(random, n * n, 0.05f), true);
  w.tensor(prefix + ".value.weight", {s, s}, random_values(random, n * n, 0.05f), true);
  w.tensor(prefix + ".value.bias", {s}, random_values(random, n, 0.05f), false);
  // A silent attention adds nothing to the residual stream.
  w.tensor(prefix + ".out.weight", {s, s}, silent ? filled(n * n, 0) : random_values(random, n * n, 0.05f), true);
  w.tensor(prefix + ".out.bias", {s}, silent ? filled(n, 0) : random_values(random, n, 0.05f), false);
}

// `weight` multiplies the normalised values, so it sets how large they leave the norm.
void write_norm(Writer& w, const std::string& prefix, int32_t s, float weight) {
  w.tensor(prefix + ".weight", {s}, filled(static_cast<size_t>(s), weight), false);
  w.tensor(prefix + ".bias", {s}, filled(static_cast<size_t>(s), 0), false);
}

}  // namespace

std::string whisper_test_model_bytes(const WhisperTestModelShape& shape) {
  const int32_t s = shape.n_state;
  const auto n = static_cast<size_t>(s);
  const auto word_count = static_cast<int32_t>(shape.words.size());
  // Every scripted token needs two dimensions of its own.
  if (s < 24 || shape.segment_cs < 2 || shape.segment_cs % 2 != 0 || word_count < 1 || 2 * (8 + word_count) > s)
    throw std::invalid_argument("test model shape");
  Random random(shape.seed);
  Writer w;

  w.i32(0x67676d6c);  // "ggml"
  // Width, heads and layers appear twice because the header describes the encoder and the decoder
  // separately, and here they are the same.
  for (int32_t v :
       {kVocab, kAudioCtx, s, shape.n_head, shape.n_layer, kTextCtx, s, shape.n_head, shape.n_layer, kMels, kFtypeF16})
    w.i32(v);

  // Mel filters: overlapping triangles across the spectrum.
  w.i32(kMels);
  w.i32(kFft);
  for (int32_t m = 0; m < kMels; ++m) {
    // Centres run from about 2.47 to 197.53, spaced 2.47 bins apart. With a half-width of 2.5
    // bins, each triangle reaches its neighbours' centres.
    double centre = (m + 1) * (kFft - 1) / static_cast<double>(kMels + 1);
    for (int32_t f = 0; f < kFft; ++f) w.f32(static_cast<float>(std::max(0.0, 1.0 - std::abs(f - centre) / 2.5)));
  }

  // Vocabulary: byte tokens, then " w<id>"; the loader names the special ones.
  // " " must be there (blank suppression looks it up).
  w.i32(kEot);
  // Only ids below kEot are listed, each as a length and its bytes. Scripted words start at 300,
  // above the byte tokens, so they replace none of them.
  for (int32_t id = 0; id < kEot; ++id) {
    std::string word;
    if (id >= kFirstWord && id < kFirstWord + word_count) {
      word = shape.words[static_cast<size_t>(id - kFirstWord)];
    } else if (id < 256) {
      if (id >= 32 && id <= 126) {
        word = std::string(1, static_cast<char>(id));
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%02x>", id);
        word = hex;
      }
    } else {
      word = " w" + std::to_string(id);
    }
    w.i32(static_cast<int32_t>(word.size()));
    w.raw(word);
  }

  // Encoder: random weights, normalised between layers.
  w.tensor("encoder.positional_embedding", {s, kAudioCtx}, random_values(random, n * kAudioCtx, 0.05f), false);
  w.tensor("encoder.conv1.weight", {3, kMels, s}, random_values(random, 3 * kMels * n, 0.05f), true);
  w.tensor("encoder.conv1.bias", {1, s}, random_values(random, n, 0.05f), false);
  w.tensor("encoder.conv2.weight", {3, s, s}, random_values(random, 3 * n * n, 0.05f), true);
  w.tensor("encoder.conv2.bias", {1, s}, random_values(random, n, 0.05f), false);
  write_norm(w, "encoder.ln_post", s, 1);
  for (int32_t layer = 0; layer < shape.n_layer; ++layer) {
    std::string p = "encoder.blocks." + std::to_string(layer);
    write_norm(w, p + ".attn_ln", s, 1);
    write_attention(w, random, p + ".attn", s, false);
    write_norm(w, p + ".mlp_ln", s, 1);
    w.tensor(p + ".mlp.0.weight", {s, 4 * s}, random_values(random, n * 4 * n, 0.05f), true);
    w.tensor(p + ".mlp.0.bias", {4 * s}, random_values(random, 4 * n, 0.05f), false);
    w.tensor(p + ".mlp.2.weight", {4 * s, s}, random_values(random, 4 * n * n, 0.05f), true);
    w.tensor(p + ".mlp.2.bias", {s}, random_values(random, n, 0.05f), false);
  }

  // Decoder. Each scripted token has its own zero-mean direction (+1 and -1 in
  // a pair of dimensions), so a layer norm scales it by sqrt(S/2) exactly.
  const int32_t timestamp_end = kTimestamp0 + shape.segment_cs / 2;
  // Each id's position here picks its pair of dimensions: entry i owns 2i and 2i+1. The eight
  // fixed ids plus the words must therefore fit in half the width, as checked above. A timestamp
  // step is 2 cs, so a 100 cs segment ends at 50364 + 50 = 50414.
  std::vector<int32_t> scripted = {kSot,        kTranscribe, kTranslate, kNoTimestamps,
                                   kTimestamp0, kEot,        kEnglish,   timestamp_end};
  for (int32_t i = 0; i < word_count; ++i) scripted.push_back(kFirstWord + i);
  // Gives all zeros for a token outside the script.
  auto direction = [&](int32_t token) {
    std::vector<float> d(n, 0);
    for (size_t i = 0; i < scripted.size(); ++i) {
      if (scripted[i] == token) {
        d[2 * i] = 1;
        d[2 * i + 1] = -1;
      }
    }
    return d;
  };
  std::vector<float> embedding = random_values(random, n * kVocab, 0.05f);
  // Overwrites the random rows of the scripted tokens. The decoder uses this matrix both to embed
  // a token and to score the next one, so a residual equal to a token's direction scores that
  // token highest.
  for (int32_t token : scripted) {
    std::vector<float> d = direction(token);
    std::copy(d.begin(), d.end(), embedding.begin() + static_cast<ptrdiff_t>(token * n));
  }
  w.tensor("decoder.token_embedding.weight", {s, kVocab}, embedding, true);
  w.tensor("decoder.positional_embedding", {s, kTextCtx}, filled(n * kTextCtx, 0), false);
  // A wide final norm: the next token's logit stands far above every other.
  write_norm(w, "decoder.ln", s, 4);

  // The lookup table: current token -> next token, with a lesser pull towards a
  // second token where the rules need one (the language, the end).
  struct Step {
    int32_t from;
    int32_t to;
    int32_t also = -1;
  };
  const int32_t last_word = kFirstWord + word_count - 1;
  std::vector<Step> steps = {
      {kSot, kTimestamp0, kEnglish},        {kTranscribe, kTimestamp0}, {kTranslate, kTimestamp0},
      {kNoTimestamps, kFirstWord},          {kTimestamp0, kFirstWord},  {last_word, timestamp_end, kEot},
      {timestamp_end, timestamp_end, kEot},
  };
  // With three words the chain is 300, 301, 302, and the last word's entry above leads on to the
  // closing timestamp. A single word adds nothing here.
  for (int32_t id = kFirstWord; id < last_word; ++id) steps.push_back({id, id + 1});
  // This is the size of a direction's entries after the layer norm: mean 0 and variance 2/S turn
  // ±1 into ±sqrt(S/2).
  const float scale = std::sqrt(static_cast<float>(s) / 2);
  std::vector<float> mlp0(n * 4 * n, 0), mlp0_bias(4 * n, 0), mlp2(4 * n * n, 0);
  for (size_t k = 0; k < steps.size(); ++k) {
    std::vector<float> from = direction(steps[k].from), to = direction(steps[k].to);
    if (steps[k].also >= 0) {
      std::vector<float> also = direction(steps[k].also);
      // At half strength the second token scores half as high as the first, so it wins only when
      // the first is ruled out.
      for (size_t i = 0; i < n; ++i) to[i] += 0.5f * also[i];
    }
    // Hidden unit k fires (+scale) only on its own token, else stays below zero.
    for (size_t i = 0; i < n; ++i) mlp0[k * n + i] = from[i];
    // The unit's own token gives a dot product of 2 * scale, leaving +scale after the bias;
    // another scripted token gives 0, leaving -scale, which GELU flattens to nearly nothing.
    mlp0_bias[k] = -scale;
    // The unit's output of about `scale` cancels the division, so adding to - from to the residual
    // replaces the current token with its successor. Rows are output dimensions, each 4 * n wide,
    // with the hidden unit as the column.
    for (size_t i = 0; i < n; ++i) mlp2[i * 4 * n + k] = (to[i] - from[i]) / scale;
  }
  for (int32_t layer = 0; layer < shape.n_layer; ++layer) {
    std::string p = "decoder.blocks." + std::to_string(layer);
    write_norm(w, p + ".attn_ln", s, 1);
    write_attention(w, random, p + ".attn", s, true);
    write_norm(w, p + ".cross_attn_ln", s, 1);
    write_attention(w, random, p + ".cross_attn", s, true);
    write_norm(w, p + ".mlp_ln", s, 1);
    // Only the first layer looks up. Later layers have zero MLPs and pass the residual on;
    // repeating the table would step further along the script.
    bool lookup = layer == 0;
    w.tensor(p + ".mlp.0.weight", {s, 4 * s}, lookup ? mlp0 : filled(n * 4 * n, 0), true);
    w.tensor(p + ".mlp.0.bias", {4 * s}, lookup ? mlp0_bias : filled(4 * n, 0), false);
    w.tensor(p + ".mlp.2.weight", {4 * s, s}, lookup ? mlp2 : filled(4 * n * n, 0), true);
    w.tensor(p + ".mlp.2.bias", {s}, filled(n, 0), false);
  }
  return w.take();
}

void write_whisper_test_model(const std::filesystem::path& path, const WhisperTestModelShape& shape) {
  std::filesystem::create_directories(path.parent_path());
  // The bytes are built before the file is opened, so a rejected shape throws without truncating
  // an existing model.
  std::string bytes = whisper_test_model_bytes(shape);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("could not write " + path.string());
}

}  // namespace tavorin::testing
