// When the page's web process asks its JavaScript engine for a full collection.
//
// The page is meant to stay open all day. Its engine collects its whole heap
// every time (see script_heap_policy.h), but it keeps the optimised code of
// every function that ever ran hot, with its profiles, and the native memory
// a collection freed stays with the allocator. WebKit's own memory pressure
// handling only acts near a third of the machine's memory. The page extension
// reads its process's private memory now and then and, once it has grown well
// past an idle window's and the page is idle, runs WebKit's critical relief
// (compiled code and caches dropped, then a full collection) and hands the
// freed memory back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavorin::shell {

// An idle window with every page loaded once holds about 90 MB of private
// memory in its web process, and about 70 MB once its compiled code and caches
// are released; the margin keeps a day's web process within 1.2 times an idle
// window's whole process tree.
inline constexpr std::size_t kCollectAboveKb = 112 * 1024;
// Growth since the last collection that is worth another one.
inline constexpr std::size_t kCollectAfterGrowthKb = 24 * 1024;
inline constexpr unsigned kMemoryCheckIntervalSeconds = 5;
// The relief holds the page's main thread for a few hundred milliseconds (half
// a second with a project of ten thousand tasks open), and the dropped code is
// compiled again as the page works, so it waits until the page is idle: its
// main thread busy for less than this over the last check's interval. A
// relief while the user works froze the page they were using.
inline constexpr std::uint64_t kIdleBelowBusyMs = 250;

struct MemoryWatch {
  // The memory read just after the last collection, in KiB.
  std::optional<std::size_t> after_collection_kb;

  // Whether a process holding `current_kb`, whose main thread was busy for
  // `busy_ms` since the last check, should be collected now: above an idle
  // window's size by a margin, grown by a margin since just after the last
  // collection (so that what a collection could not give back is not
  // collected again and again), and idle.
  bool should_collect(std::size_t current_kb, std::uint64_t busy_ms) const {
    return busy_ms < kIdleBelowBusyMs &&
           current_kb > std::max(kCollectAboveKb, after_collection_kb.value_or(0) + kCollectAfterGrowthKb);
  }
  void collected(std::size_t now_kb) { after_collection_kb = now_kb; }
};

}  // namespace tavorin::shell
