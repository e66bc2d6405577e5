/*
 * Writes timed start-up marks to standard error, behind one environment switch that is read once
 * and shared by both mark functions.
 */
#include "common/startup_trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tavorin {

bool startup_trace_enabled() {
  // Unset, empty and exactly "0" mean off; any other value, even "false", means on.
  static const bool enabled = [] {
    const char* value = std::getenv("TAVORIN_STARTUP_TRACE");
    return value && *value && std::string_view(value) != "0";
  }();
  return enabled;
}

void mark_startup_at(std::string_view phase, double unix_ms) {
  if (!startup_trace_enabled()) return;
  // One write per line: stdio locks the stream, so lines stay whole.
  std::string line = "tavorin-startup " + std::string(phase) + " ";
  char number[32];
  std::snprintf(number, sizeof number, "%.3f\n", unix_ms);
  line += number;
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void mark_startup(std::string_view phase) {
  if (!startup_trace_enabled()) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // For example, 2 s and 500000000 ns give 2000 + 500 = 2500 ms.
  mark_startup_at(phase, static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
}

}  // namespace tavorin
