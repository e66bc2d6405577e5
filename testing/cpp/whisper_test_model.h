// A ggml Whisper model file written for tests, small and with a known answer.
//
// The file has the layout whisper.cpp loads (magic, hyper-parameters, mel
// filters, vocabulary, named tensors) and a real multilingual vocabulary size,
// so the library runs its whole pipeline: the encoder's convolutions, attention
// and MLPs run on random weights. The decoder is scripted instead of trained:
// its attention outputs and positions are zero, so each step sees only the
// current token, and its first MLP is a lookup table from that token to the
// next one:
//   start of transcript -> <|0.00|> -> " hello" -> " world" -> <|T|> -> end
// (language detection reads "en"). Every stretch of T of any audio therefore
// decodes to one segment " hello world" with exact times (or to the shape's
// own words, in their order).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavorin::testing {

struct WhisperTestModelShape {
  int32_t n_state = 64;  // audio and text width
  int32_t n_head = 1;
  int32_t n_layer = 1;  // encoder and decoder layers each
  // Length of each decoded segment, in centiseconds (a multiple of 2).
  int32_t segment_cs = 100;
  uint32_t seed = 1;
  // The words of each segment, each with its leading space.
  std::vector<std::string> words = {" hello", " world"};
};

// The shape of the published ggml-tiny model (about 40 MB as written here),
// with 20 s segments: like a trained model, it moves through long audio a
// window at a time rather than encoding a window for every second.
inline WhisperTestModelShape tiny_model_shape() { return {384, 6, 4, 2000, 1}; }

// The file's bytes (about 8 MB for the default shape).
std::string whisper_test_model_bytes(const WhisperTestModelShape& shape = {});
// Writes them to `path`, creating its folder.
void write_whisper_test_model(const std::filesystem::path& path, const WhisperTestModelShape& shape = {});

}  // namespace tavorin::testing
