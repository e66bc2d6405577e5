// Start-up marks: when TAVORIN_STARTUP_TRACE is set in the environment, each
// mark writes one line "tavorin-startup <phase> <unix time in ms>" to standard
// error, so a benchmark can split the time from process start to the first
// painted page. Without the variable a mark costs one cached flag test.
//
// The clock is the wall clock, because the page's own paint times
// (performance.timeOrigin plus an offset) are given on it too.
#pragma once

#include <string_view>

namespace tavorin {

bool startup_trace_enabled();

// Any thread; lines of different threads do not interleave.
void mark_startup(std::string_view phase);

// A mark at a time taken elsewhere (the page's clock), in unix ms.
void mark_startup_at(std::string_view phase, double unix_ms);

}  // namespace tavorin
