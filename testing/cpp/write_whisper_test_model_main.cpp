// Writes the generated Whisper model to the path in argv[1], for window
// journeys that transcribe on the device: every second of any audio decodes to
// " hello world".
#include <cstdio>
#include <exception>

#include "testing/cpp/whisper_test_model.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MODEL_PATH\n", argv[0]);
    return 2;
  }
  try {
    tavorin::testing::write_whisper_test_model(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
