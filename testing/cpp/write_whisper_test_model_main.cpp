// Writes the generated Whisper model to the path in argv[1], for window
// journeys that transcribe on the device: every second of any audio decodes to
// " hello world", or to the words given after the path, in their order.
// "--segment-cs N" first makes each segment N centiseconds long instead.
#include <cstdio>
#include <exception>
#include <string>

#include "testing/cpp/whisper_test_model.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s MODEL_PATH [--segment-cs N] [WORD...]\n", argv[0]);
    return 2;
  }
  try {
    tavorin::testing::WhisperTestModelShape shape;
    int first_word = 2;
    if (argc > 3 && std::string(argv[2]) == "--segment-cs") {
      shape.segment_cs = std::stoi(argv[3]);
      first_word = 4;
    }
    if (argc > first_word) {
      shape.words.clear();
      for (int i = first_word; i < argc; ++i) shape.words.push_back(std::string(" ") + argv[i]);
    }
    tavorin::testing::write_whisper_test_model(argv[1], shape);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
