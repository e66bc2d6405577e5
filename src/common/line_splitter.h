// Splits a byte stream that arrives in pieces into lines, in time linear in
// its size: each byte is searched for a line feed once, however the stream is
// cut, and a long unterminated line is never rescanned. A line longer than the
// cap ends the split, so a peer that never sends a line feed cannot grow the
// buffer without bound.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tavorin {

inline constexpr size_t kDefaultMaxLineBytes = size_t{16} << 20;

class LineSplitter {
 public:
  enum class Fed { kMore, kStopped, kTooLong };

  explicit LineSplitter(size_t max_line_bytes = kDefaultMaxLineBytes) : max_line_bytes_(max_line_bytes) {}

  // Hands each complete line to `on_line` without its "\n" and without one
  // "\r" before it. kStopped as soon as `on_line` answers false; kTooLong when
  // a line (complete or not) exceeds the cap.
  Fed feed(std::string_view piece, const std::function<bool(std::string_view)>& on_line);

  // The unterminated rest (empty at a line boundary), and forgetting it.
  std::string_view rest() const { return std::string_view(buffer_).substr(start_); }
  void clear();

  size_t max_line_bytes() const { return max_line_bytes_; }

 private:
  size_t max_line_bytes_;
  std::string buffer_;
  size_t start_ = 0;    // where the current line begins
  size_t scanned_ = 0;  // bytes before this hold no line feed of the current line
};

}  // namespace tavorin
