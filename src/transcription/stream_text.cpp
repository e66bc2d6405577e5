/*
 * Finds what is new in a chunk's text by word comparison and keeps a short tail for the next
 * comparison. Decoded segments are first joined into one text; stream_delta then splits that text
 * and the tail into words and compares their normalised forms, while its output keeps the original
 * spelling. The resulting delta is what extend_stream_tail appends. No state is held here, so the
 * caller carries the tail from chunk to chunk.
 */
#include "transcription/stream_text.h"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "common/unicode_space.h"
#include "common/utf8.h"

namespace tavorin::transcription {
namespace {

bool is_alphanumeric(const Utf8Step& step) {
  return step.valid && g_unichar_isalnum(static_cast<gunichar>(step.code_point));
}

std::string join_words(std::span<const std::string_view> words) {
  std::string out;
  for (auto word : words) {
    if (!out.empty()) out += ' ';
    out.append(word);
  }
  return out;
}

}  // namespace

// The views point into `text`, which must outlive them. Malformed bytes count as word characters,
// so they never split a word.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0, start = std::string_view::npos;
  while (at < text.size()) {
    Utf8Step step = decode_utf8(text, at);
    bool space = step.valid && is_unicode_white_space(step.code_point);
    if (space && start != std::string_view::npos) {
      words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = at;
    }
    at += step.length;
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

std::string normalize_stream_word(std::string_view word) {
  size_t first = word.size(), last = 0, at = 0;
  while (at < word.size()) {
    Utf8Step step = decode_utf8(word, at);
    if (is_alphanumeric(step)) {
      first = std::min(first, at);
      last = at + step.length;
    }
    at += step.length;
  }
  // With no alphanumeric character, `first` is still word.size() and `last` 0, so punctuation-only
  // words all become "" and match one another.
  if (first >= last) return "";
  std::string_view core = word.substr(first, last - first);
  std::unique_ptr<gchar, decltype(&g_free)> lower(g_utf8_strdown(core.data(), static_cast<gssize>(core.size())),
                                                  &g_free);
  return lower ? std::string(lower.get()) : std::string(core);
}

std::string join_stream_segments(std::span<const DecodedSegment> segments) {
  std::string out;
  for (const auto& segment : segments) {
    // One malformed sequence drops the whole segment, not just its bad bytes.
    if (!is_valid_utf8(segment.text)) continue;
    std::string_view text = trim_unicode_space(segment.text);
    if (text.empty()) continue;
    if (!out.empty() && out.back() != ' ') out += ' ';
    out.append(text);
  }
  return std::string(trim_unicode_space(out));
}

std::string stream_delta(std::string_view tail, std::string_view new_text) {
  if (new_text.empty()) return "";
  if (tail.empty()) return std::string(new_text);
  std::vector<std::string_view> tail_words = split_words(tail), new_words = split_words(new_text);
  size_t longest = std::min({tail_words.size(), new_words.size(), kStreamOverlapWords});
  // Longest run first, so a shorter match cannot leave repeated words behind. Tail "we met on
  // Monday." and new text "on monday we left" fail at k = 4 and 3, match at 2 and give "we left".
  for (size_t k = longest; k >= 1; --k) {
    bool same = true;
    for (size_t i = 0; i < k && same; ++i) {
      same = normalize_stream_word(tail_words[tail_words.size() - k + i]) == normalize_stream_word(new_words[i]);
    }
    if (same) return join_words(std::span(new_words).subspan(k));
  }
  return std::string(new_text);
}

std::string trim_stream_tail(std::string tail) {
  std::vector<std::string_view> words = split_words(tail);
  if (words.size() <= kStreamTailWords) return tail;
  return join_words(std::span(words).last(kStreamTailWords));
}

std::string extend_stream_tail(std::string tail, std::string_view delta) {
  // An empty delta returns the tail untouched, without trimming.
  if (delta.empty()) return tail;
  if (!tail.empty() && tail.back() != ' ') tail += ' ';
  tail.append(delta);
  return trim_stream_tail(std::move(tail));
}

}  // namespace tavorin::transcription
