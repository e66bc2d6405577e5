#include "shell/web_process_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace tavorin::shell {
namespace {

constexpr std::size_t MB = 1024;

// A collection once the web process has grown well past an idle window; what a
// collection could not give back is not collected again until it grows anew.
TEST(WebProcessMemory, CollectsPastIdleAndOnlyAgainAfterNewGrowth) {
  struct Step {
    std::size_t mb;
    bool collect;
    std::optional<std::size_t> after_mb;  // read just after the collection
  };
  const std::vector<Step> steps = {
      {60, false, {}},   // starting up
      {90, false, {}},   // idle with every page loaded once
      {111, false, {}},  // just below an idle window's size and the margin
      {125, true, 120},  // past them; little came back
      {140, false, {}},  // grown, but by less than the margin since then
      {150, true, 75},   // this time most came back
      {111, false, {}},  // below again
      {113, true, 72},   // past the size again
  };
  MemoryWatch watch;
  for (const auto& step : steps) {
    EXPECT_EQ(watch.should_collect(step.mb * MB, 0), step.collect) << step.mb << " MB";
    if (step.after_mb) watch.collected(*step.after_mb * MB);
  }
}

// The relief holds the page for a few hundred milliseconds: never while it works.
TEST(WebProcessMemory, WaitsForAnIdlePage) {
  MemoryWatch watch;
  EXPECT_FALSE(watch.should_collect(200 * MB, kIdleBelowBusyMs)) << "busy";
  EXPECT_FALSE(watch.should_collect(200 * MB, 4000)) << "loading a large project";
  EXPECT_TRUE(watch.should_collect(200 * MB, kIdleBelowBusyMs - 1)) << "idle";
  EXPECT_TRUE(watch.should_collect(200 * MB, 0)) << "idle";
}

}  // namespace
}  // namespace tavorin::shell
