// The text rules of live streams, apart from any recogniser: what of a chunk's
// decoded text is new, and the tail of words a stream remembers.
//
// A stream decodes the end of its previous chunk again, so a chunk's text
// usually starts with words the page already shows. The delta drops the
// longest run (at most 8 words) that ends the tail and starts the new text,
// comparing words without surrounding punctuation and case.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transcription/transcription_result.h"

namespace tavorin::transcription {

inline constexpr size_t kStreamOverlapWords = 8;
inline constexpr size_t kStreamTailWords = 12;

// Maximal runs of characters that are not Unicode white space.
std::vector<std::string_view> split_words(std::string_view text);

// The word without leading and trailing characters that are not alphanumeric,
// lower-cased (Unicode).
std::string normalize_stream_word(std::string_view word);

// The decoded segments' trimmed texts (valid UTF-8, not blank) joined by one space.
std::string join_stream_segments(std::span<const DecodedSegment> segments);

// The part of `new_text` that does not repeat the end of `tail`.
std::string stream_delta(std::string_view tail, std::string_view new_text);

// Its last 12 words joined by single spaces when it has 13 or more; else as it is.
std::string trim_stream_tail(std::string tail);

// `tail` with `delta` appended (one space between), then trimmed.
std::string extend_stream_tail(std::string tail, std::string_view delta);

}  // namespace tavorin::transcription
