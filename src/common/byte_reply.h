// Bytes a command answers, produced piece by piece into a sink. For a caller
// that moves bytes apart from the text (the window's bridge), the pieces go
// straight into a sealed memory file that travels as it is, so a large content
// never exists whole in this process; otherwise they form a binary value of the
// reply (written as the array of its numbers).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Told once, before the first piece: how many bytes will follow.
  virtual void expect(uint64_t size) = 0;
  virtual Status append(std::span<const uint8_t> bytes) = 0;
};

// Runs `produce` over a sink of the call's form and answers the bytes as the
// whole reply value: null with the memory file in `call.reply_files`, or a
// binary value. A failure of `produce` is answered unchanged; a failure of the
// memory file with its own sentence.
Result<Json> answer_bytes(CommandCall& call, const std::function<Status(ByteSink&)>& produce);

// The sink that collects the bytes in memory (for callers that need them whole).
class VectorByteSink final : public ByteSink {
 public:
  void expect(uint64_t size) override { bytes_.reserve(size); }
  Status append(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return ok_status();
  }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace tavorin
