// Cost of splitting a 128 MiB stream that holds no line feed, fed in 64 KiB
// pieces as a socket delivers it. The reference appends the same pieces to a
// string and searches only the new bytes (the least any splitter that keeps the
// line must do); a splitter that rescans its buffer on every piece is quadratic
// and took 24 s here.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "common/line_splitter.h"

namespace tavorin {
namespace {

constexpr size_t kStreamBytes = size_t{128} << 20;
constexpr size_t kPieceBytes = size_t{64} << 10;

const std::string& stream_without_line_feed() {
  static const std::string bytes(kStreamBytes, 'x');
  return bytes;
}

void BM_SplitStreamWithoutLineFeed(benchmark::State& state) {
  const std::string& bytes = stream_without_line_feed();
  for (auto _ : state) {
    LineSplitter splitter(kStreamBytes + 1);
    size_t lines = 0;
    for (size_t at = 0; at < bytes.size(); at += kPieceBytes)
      splitter.feed(std::string_view(bytes).substr(at, kPieceBytes), [&](std::string_view) { return ++lines, true; });
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(splitter.rest().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
}
BENCHMARK(BM_SplitStreamWithoutLineFeed)->Unit(benchmark::kMillisecond);

void BM_ReferenceAppendAndSearchNewBytes(benchmark::State& state) {
  const std::string& bytes = stream_without_line_feed();
  for (auto _ : state) {
    std::string held;
    const void* found = nullptr;
    for (size_t at = 0; at < bytes.size(); at += kPieceBytes) {
      size_t before = held.size();
      held.append(bytes, at, kPieceBytes);
      found = std::memchr(held.data() + before, '\n', held.size() - before);
    }
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(held.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
}
BENCHMARK(BM_ReferenceAppendAndSearchNewBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavorin
