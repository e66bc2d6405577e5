/*
 * Pins the text rules behind live transcription on plain strings, with no model or audio. Words
 * repeated from the tail are cut off new text, what remains extends the tail, and words are
 * compared in a normalised form. Segment joining is checked last.
 */
#include "transcription/stream_text.h"

#include <gtest/gtest.h>

namespace tavorin::transcription {
namespace {

// With tail "a b a b" and new text "a b a b c", both two and four words match; taking four leaves
// "c", while two would leave "a b c". The match is capped at eight words, so nine repeated ones
// come back whole.
TEST(StreamDelta, DropsTheWordsThatRepeatTheTail) {
  struct Case {
    const char* name;
    const char* tail;
    const char* new_text;
    const char* delta;
  } cases[] = {
      {"overlap without punctuation and case", "we will meet on Monday at ten", "Monday at ten. Then we go",
       "Then we go"},
      {"only repeated words", "one two three", "two three", ""},
      {"empty tail", "", "first words", "first words"},
      {"empty new text", "some tail", "", ""},
      {"no overlap", "alpha beta", "gamma delta", "gamma delta"},
      {"longest window wins", "a b a b", "a b a b c", "c"},
      {"nine repeated words are not found", "w1 w2 w3 w4 w5 w6 w7 w8 w9", "w1 w2 w3 w4 w5 w6 w7 w8 w9 next",
       "w1 w2 w3 w4 w5 w6 w7 w8 w9 next"},
      {"eight repeated words are", "x w1 w2 w3 w4 w5 w6 w7 w8", "w1 w2 w3 w4 w5 w6 w7 w8 next", "next"},
      {"unicode case", "ÉCOLE", "école ouverte", "ouverte"},
      {"new words rejoined by single spaces", "end", "end   then\tmore", "then more"},
  };
  for (const auto& c : cases) EXPECT_EQ(stream_delta(c.tail, c.new_text), c.delta) << c.name;
}

TEST(StreamTail, GrowsByTheDeltaAndKeepsTwelveWords) {
  EXPECT_EQ(extend_stream_tail("we will meet on Monday at ten", "Then we go"),
            "we will meet on Monday at ten Then we go");
  EXPECT_EQ(extend_stream_tail("unchanged", ""), "unchanged");
  EXPECT_EQ(extend_stream_tail("", "first"), "first");
  // Fifteen words lose their oldest three.
  EXPECT_EQ(trim_stream_tail("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"), "4 5 6 7 8 9 10 11 12 13 14 15");
  // Exactly twelve words come back untouched, double space included.
  EXPECT_EQ(trim_stream_tail("1 2 3 4 5 6 7 8 9 10 11  12"), "1 2 3 4 5 6 7 8 9 10 11  12");
}

TEST(StreamWords, NormaliseWithoutSurroundingPunctuation) {
  EXPECT_EQ(normalize_stream_word("\"Ten.\""), "ten");
  EXPECT_EQ(normalize_stream_word("don't"), "don't");
  EXPECT_EQ(normalize_stream_word("..."), "");
  // A no-break space separates words too, and runs of spaces yield no empty words.
  EXPECT_EQ(split_words(" a\u00a0b  c ").size(), 3u);
}

TEST(StreamSegments, JoinTrimmedValidTexts) {
  std::vector<DecodedSegment> segments = {{" hello ", 0, 0}, {"  ", 0, 0}, {"bad\xff", 0, 0}, {"world", 0, 0}};
  // The blank and the invalid UTF-8 segment leave no extra space behind.
  EXPECT_EQ(join_stream_segments(segments), "hello world");
}

}  // namespace
}  // namespace tavorin::transcription
