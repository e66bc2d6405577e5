#include "common/json.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavorin {
namespace {

// Bytes answered as a binary value reach the page as the same text a JSON array
// of their numbers has.
TEST(ByteArrayJson, MatchesTheArrayOfNumbersForEveryLength) {
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  const std::vector<std::vector<uint8_t>> cases = {
      {}, {0}, {9}, {10}, {99}, {100}, {255}, {255, 0}, {0, 255, 7}, {100, 10, 1}, all,
  };
  for (const auto& bytes : cases) {
    std::string expected = Json(bytes).dump();
    EXPECT_EQ(byte_array_json(bytes), expected);
    EXPECT_EQ(dump_json(Json::binary(bytes)), expected);
  }
}

}  // namespace
}  // namespace tavorin
