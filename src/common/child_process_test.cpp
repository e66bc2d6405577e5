#include "common/child_process.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

// A child that echoes its input as it reads it fills its output pipe long
// before it has read a large input: the input is written while both outputs
// drain, so neither side waits for the other.
TEST(ChildProcess, FeedsALargeInputWhileDrainingTheOutputs) {
  ChildOptions options;
  options.capture_stderr = true;
  options.stdin_text = std::string(4 << 20, 'x') + "end";
  ChildOutput out = run_child({"sh", "-c", "tee /dev/stderr"}, options);
  ASSERT_TRUE(out.started);
  EXPECT_EQ(out.exit_status, 0);
  EXPECT_EQ(out.stdout_text, *options.stdin_text);
  EXPECT_EQ(out.stderr_text, *options.stdin_text);
  EXPECT_EQ(out.stdin_error, "");
}

TEST(ChildProcess, SaysHowAChildEndedOrWhyItDidNotStart) {
  struct Case {
    std::vector<std::string> argv;
    bool started;
    std::string status;
  } cases[] = {
      {{"sh", "-c", "exit 3"}, true, "exit code: 3"},
      {{"sh", "-c", "kill -9 $$"}, true, "signal: 9 (SIGKILL)"},
      {{"sh", "-c", "kill -15 $$"}, true, "signal: 15 (SIGTERM)"},
      {{"no-such-program-here"}, false, "No such file or directory"},
  };
  for (const auto& c : cases) {
    ChildOutput out = run_child(c.argv);
    EXPECT_EQ(out.started, c.started) << c.argv[0];
    EXPECT_EQ(out.started ? exit_status_text(out) : out.start_error, c.status) << c.argv.back();
  }
  ChildOptions options;
  options.time_limit = std::chrono::milliseconds(300);
  ChildOutput slow = run_child({"sleep", "30"}, options);
  EXPECT_TRUE(slow.timed_out);
  EXPECT_EQ(exit_status_text(slow), "signal: 9 (SIGKILL)");
}

}  // namespace
}  // namespace tavorin
