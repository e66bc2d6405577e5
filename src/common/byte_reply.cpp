/*
 * Runs a producer against one of two sinks, chosen by call.bytes_apart, and turns what it
 * collected into the reply value.
 */
#include "common/byte_reply.h"

#include "common/memory_file.h"

namespace tavorin {
namespace {

class MemoryFileSink final : public ByteSink {
 public:
  explicit MemoryFileSink(MemoryFileWriter writer) : writer_(std::move(writer)) {}
  // The announced size is not needed here, as pieces are simply appended.
  void expect(uint64_t) override {}
  Status append(std::span<const uint8_t> bytes) override { return writer_.append(bytes); }
  // Callable on an rvalue only, because sealing uses up the writer.
  Result<SealedMemoryFile> seal() && { return std::move(writer_).seal(); }

 private:
  MemoryFileWriter writer_;
};

}  // namespace

Result<Json> answer_bytes(CommandCall& call, const std::function<Status(ByteSink&)>& produce) {
  if (!call.bytes_apart) {
    VectorByteSink sink;
    TAVORIN_CHECK(produce(sink));
    return Json::binary(sink.take());
  }
  TAVORIN_TRY(auto writer, MemoryFileWriter::create());
  MemoryFileSink sink(std::move(writer));
  // Returning here on failure leaves call.reply_files untouched.
  TAVORIN_CHECK(produce(sink));
  TAVORIN_TRY(auto file, std::move(sink).seal());
  call.reply_files.push_back({Json::array(), std::make_shared<const SealedMemoryFile>(std::move(file))});
  return Json(nullptr);
}

}  // namespace tavorin
