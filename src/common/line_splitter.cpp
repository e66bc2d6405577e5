#include "common/line_splitter.h"

#include <cstring>

namespace tavorin {

LineSplitter::Fed LineSplitter::feed(std::string_view piece, const std::function<bool(std::string_view)>& on_line) {
  buffer_.append(piece);
  Fed fed = Fed::kMore;
  while (true) {
    const char* base = buffer_.data();
    const void* lf = std::memchr(base + scanned_, '\n', buffer_.size() - scanned_);
    if (!lf) {
      scanned_ = buffer_.size();
      if (buffer_.size() - start_ > max_line_bytes_) fed = Fed::kTooLong;
      break;
    }
    size_t end = static_cast<size_t>(static_cast<const char*>(lf) - base);
    std::string_view line(base + start_, end - start_);
    start_ = scanned_ = end + 1;
    if (line.size() > max_line_bytes_) {
      fed = Fed::kTooLong;
      break;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!on_line(line)) {
      fed = Fed::kStopped;
      break;
    }
  }
  // Only the unterminated rest moves, and it is never longer than what this
  // piece added plus one line's cap: the compaction stays linear too.
  buffer_.erase(0, start_);
  scanned_ -= start_;
  start_ = 0;
  return fed;
}

void LineSplitter::clear() {
  buffer_.clear();
  start_ = scanned_ = 0;
}

}  // namespace tavorin
