/*
 * Checks that lines come out the same however the input is cut, and that splitting ends on request
 * or at the length cap. The split helper feeds pieces to a fresh splitter and records what came
 * out.
 */
#include "common/line_splitter.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavorin {
namespace {

struct Split {
  std::vector<std::string> lines;
  std::string rest;
  LineSplitter::Fed last = LineSplitter::Fed::kMore;
};

Split split(const std::vector<std::string>& pieces, size_t cap = kDefaultMaxLineBytes) {
  LineSplitter splitter(cap);
  Split out;
  for (const auto& piece : pieces) {
    // Each line is copied into a string because the view points into the splitter's buffer, which
    // feed compacts before it returns. The comma expression then answers true to keep going.
    out.last = splitter.feed(piece, [&](std::string_view line) { return out.lines.emplace_back(line), true; });
    if (out.last != LineSplitter::Fed::kMore) break;
  }
  out.rest = std::string(splitter.rest());
  return out;
}

TEST(LineSplitter, CutsLinesHoweverTheStreamIsCut) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    V pieces;
    V lines;
    std::string rest;
  };
  for (const auto& c : std::vector<Case>{
           {"one piece", {"a\nb\n"}, {"a", "b"}, ""},
           {"split line", {"ab", "c\nd"}, {"abc"}, "d"},
           {"CR LF, CR split from LF", {"a\r", "\nb\r\n"}, {"a", "b"}, ""},
           {"blank lines kept", {"\n\nx\n"}, {"", "", "x"}, ""},
           {"lone CR is content", {"a\rb\n"}, {"a\rb"}, ""},
           {"byte by byte", {"h", "i", "\n", "!"}, {"hi"}, "!"},
       }) {
    Split got = split(c.pieces);
    EXPECT_EQ(got.lines, c.lines) << c.name;
    EXPECT_EQ(got.rest, c.rest) << c.name;
  }
}

TEST(LineSplitter, StopsWhenAskedAndAtTheLineCap) {
  LineSplitter splitter;
  int seen = 0;
  // The callback answers 1 < 2, true, then 2 < 2, false, so the third line is not delivered.
  EXPECT_EQ(splitter.feed("1\n2\n3\n", [&](std::string_view) { return ++seen < 2; }), LineSplitter::Fed::kStopped);
  EXPECT_EQ(seen, 2);

  // An unterminated line over the cap, whether it came in one piece or many.
  EXPECT_EQ(split({std::string(11, 'x')}, 10).last, LineSplitter::Fed::kTooLong);
  // The first piece leaves 6 bytes, under the cap of 10; the second makes 12.
  EXPECT_EQ(split({std::string(6, 'x'), std::string(6, 'x')}, 10).last, LineSplitter::Fed::kTooLong);
  EXPECT_EQ(split({std::string(11, 'x') + "\n"}, 10).last, LineSplitter::Fed::kTooLong);
  // The cap is inclusive: 10 bytes pass, both as a finished line and as an unfinished rest.
  Split at_cap = split({std::string(10, 'x') + "\n", std::string(10, 'y')}, 10);
  EXPECT_EQ(at_cap.last, LineSplitter::Fed::kMore);
  EXPECT_EQ(at_cap.lines, std::vector<std::string>{std::string(10, 'x')});
}

}  // namespace
}  // namespace tavorin
