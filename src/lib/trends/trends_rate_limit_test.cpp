/*
 * Runs the limiter against small state files in temporary folders and compares both its answers
 * and the exact text it leaves behind. Times are passed in around a fixed kNow, so the window's
 * edges can be hit to the millisecond without waiting. Most tests build a limiter of their own,
 * whose empty queue makes it read the prepared file on the first call. The last test goes through
 * the registered command and so uses the limiter shared by the process.
 */
#include "lib/trends/trends_rate_limit.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "common/app_folders.h"
#include "common/durable_file.h"
#include "testing/cpp/reply_checks.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin::lib::trends {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A fixed "now" well after the epoch, in whole milliseconds.
const TimePoint kNow = TimePoint(milliseconds(1'765'000'000'000));

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is closed at the end of the statement, so the text is in the file before a
// limiter opens it.
void write_text(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

int64_t ms_of(TimePoint t) { return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count(); }

// Builds the text by hand in the compact form the limiter saves, without spaces, so that files can
// be compared as strings. An empty list gives {"timestamps_ms":[]}.
std::string file_of(std::initializer_list<TimePoint> times) {
  std::string text = "{\"timestamps_ms\":[";
  bool first = true;
  for (TimePoint t : times) {
    text += (first ? "" : ",") + std::to_string(ms_of(t));
    first = false;
  }
  return text + "]}";
}

TEST(TrendsRateLimit, WithoutAFileAllowsFiveAndWritesAnEmptyList) {
  testing::TempDir dir;
  TrendsRateLimiter limiter;
  // The data folder does not exist yet, so this also shows that saving creates it.
  auto status = limiter.status(dir.path() / "data" / kTrendsRateLimitFile, kNow);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(dump_json(*status), R"({"maxRequestsPerHour":5,"remainingRequests":5,"resetsAt":null})");
  EXPECT_EQ(read_text(dir.path() / "data" / kTrendsRateLimitFile), R"({"timestamps_ms":[]})");
}

TEST(TrendsRateLimit, CountsWhatTheFileHoldsInsideTheWindow) {
  // file is what the limiter finds and saved is what it must leave. In the shielding case the
  // front entry lies 100 s ahead and stops the pruning, so the 7200 s old one stays: 5 - 2 = 3
  // remain, and the reset is 100 + 3600 = 3700 s after now. The last case also shows that saving
  // drops unknown keys and trailing white space.
  struct Case {
    const char* name;
    std::string file;
    int remaining;
    std::optional<TimePoint> resets;
    std::string saved;
  } cases[] = {
      {"3599.9 seconds ago still counts", file_of({kNow - milliseconds(3'599'900)}), 4,
       kNow - milliseconds(3'599'900) + seconds(3600), file_of({kNow - milliseconds(3'599'900)})},
      {"exactly 3600 seconds ago does not", file_of({kNow - seconds(3600)}), 5, std::nullopt, file_of({})},
      {"seven recent entries leave none", file_of({kNow, kNow, kNow, kNow, kNow, kNow, kNow}), 0, kNow + seconds(3600),
       file_of({kNow, kNow, kNow, kNow, kNow, kNow, kNow})},
      {"an entry later than now shields an old one behind it", file_of({kNow + seconds(100), kNow - seconds(7200)}), 3,
       kNow + seconds(3700), file_of({kNow + seconds(100), kNow - seconds(7200)})},
      {"other keys are ignored", R"({"version":2,"timestamps_ms":[)" + std::to_string(ms_of(kNow)) + "]} \n", 4,
       kNow + seconds(3600), file_of({kNow})},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    auto file = dir.path() / kTrendsRateLimitFile;
    write_text(file, c.file);
    TrendsRateLimiter limiter;
    auto status = limiter.status(file, kNow);
    ASSERT_TRUE(status.ok()) << c.name << ": " << status.error();
    EXPECT_EQ((*status)["remainingRequests"], c.remaining) << c.name;
    // Integer division truncates as status does: in the first case the reset lies 100 ms after now
    // and so reads as the same second as now.
    Json resets = c.resets ? Json(std::to_string(ms_of(*c.resets) / 1000)) : Json(nullptr);
    EXPECT_EQ((*status)["resetsAt"], resets) << c.name;
    EXPECT_EQ(read_text(file), c.saved) << c.name;
  }
}

TEST(TrendsRateLimit, RefusesTheSixthRequestWithTheWaitUntilTheOldestLeaves) {
  // The oldest entry's age is oldest_age plus extra, and the wait is what is left of 3600 s: an
  // age of 3540 leaves 60, "1m", and 3541 leaves 59, "59s". At 3599.5 s the half second left
  // truncates to 0 and is shown as "1s".
  struct Case {
    seconds oldest_age;
    milliseconds extra;
    const char* wait;
  } cases[] = {
      {seconds(1), milliseconds(0), "59m 59s"}, {seconds(3540), milliseconds(0), "1m"},
      {seconds(3541), milliseconds(0), "59s"},  {seconds(0), milliseconds(0), "1h 0m"},
      {seconds(3599), milliseconds(500), "1s"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    auto file = dir.path() / kTrendsRateLimitFile;
    const TimePoint oldest = kNow - c.oldest_age - c.extra;
    const TimePoint stale = kNow - seconds(9000);
    // Six entries, of which the one 9000 s old is pruned. The other five fill the limit exactly,
    // so the refusal does not depend on the stale one.
    write_text(file, file_of({stale, oldest, kNow, kNow, kNow, kNow}));
    TrendsRateLimiter limiter;
    auto refused = limiter.record(file, kNow);
    ASSERT_FALSE(refused.ok()) << c.wait;
    EXPECT_EQ(refused.error(),
              std::string("Google trends error: Rate limit reached. You can make up to 5 trend requests per hour. "
                          "Try again in ") +
                  c.wait + ".");
    // Not added, but the file now holds the pruned list.
    EXPECT_EQ(read_text(file), file_of({oldest, kNow, kNow, kNow, kNow})) << c.wait;
  }
}

TEST(TrendsRateLimit, RequestsOfAnEarlierRunStillCount) {
  testing::TempDir dir;
  auto file = dir.path() / kTrendsRateLimitFile;
  {
    TrendsRateLimiter earlier_run;
    ASSERT_TRUE(earlier_run.record(file, kNow - seconds(60)).ok());
    ASSERT_TRUE(earlier_run.record(file, kNow - seconds(30)).ok());
  }
  // A new limiter with an empty queue stands for a restart: it can know of the two earlier
  // requests only from the file.
  TrendsRateLimiter this_run;
  ASSERT_TRUE(this_run.record(file, kNow).ok());
  auto status = this_run.status(file, kNow);
  ASSERT_TRUE(status.ok());
  // Two requests from the file and one of its own leave 5 - 3 = 2. The reset follows the oldest,
  // 60 s ago, and so lies 3540 s after now.
  EXPECT_EQ((*status)["remainingRequests"], 2);
  EXPECT_EQ((*status)["resetsAt"], std::to_string(ms_of(kNow - seconds(60) + seconds(3600)) / 1000));
}

TEST(TrendsRateLimit, ARequestBeforeNineteenSeventyCountsButIsNotWritten) {
  testing::TempDir dir;
  auto file = dir.path() / kTrendsRateLimitFile;
  // Ten seconds before the epoch. Saving skips it, but it stays in the queue, so the status call
  // finds the queue filled and does not reload the empty list.
  const TimePoint before_epoch = TimePoint(-seconds(10));
  TrendsRateLimiter limiter;
  ASSERT_TRUE(limiter.record(file, before_epoch).ok());
  EXPECT_EQ(read_text(file), R"({"timestamps_ms":[]})");
  auto status = limiter.status(file, before_epoch);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ((*status)["remainingRequests"], 4);
  // -10 + 3600 = 3590: the reset is after the epoch even though the request was before it.
  EXPECT_EQ((*status)["resetsAt"], "3590");
}

TEST(TrendsRateLimit, ADamagedFileFailsEveryCallWithTheParseSentence) {
  // In order: cut short, text after the end, no list, not an object, a negative time, and a time
  // above the largest the clock can hold in milliseconds.
  const char* damaged[] = {"{\"timestamps_ms\":[1,2",
                           "{\"timestamps_ms\":[1]} x",
                           "{}",
                           "[]",
                           "{\"timestamps_ms\":[-1]}",
                           "{\"timestamps_ms\":[99999999999999999]}"};
  for (const char* text : damaged) {
    testing::TempDir dir;
    auto file = dir.path() / kTrendsRateLimitFile;
    write_text(file, text);
    TrendsRateLimiter limiter;
    auto recorded = limiter.record(file, kNow);
    // The failed load left the queue empty and came back as a plain error, so this call reads the
    // file again and gives the parse sentence, not kRateLimiterBroken.
    auto status = limiter.status(file, kNow);
    ASSERT_FALSE(recorded.ok()) << text;
    ASSERT_FALSE(status.ok()) << text;
    EXPECT_EQ(recorded.error().rfind("Could not parse Google Trends rate limit state: ", 0), 0u) << recorded.error();
    EXPECT_EQ(status.error().rfind("Could not parse Google Trends rate limit state: ", 0), 0u) << status.error();
    // Loading fails before anything is saved, so the damaged file must be left as it was.
    EXPECT_EQ(read_text(file), text);
  }
}

// The file used to be rewritten in place, so a crash mid-write left a file
// that could not be parsed and disabled Trends for good.
TEST(TrendsRateLimit, ReplacesTheFileSoAnInterruptedWriteLeavesTheOldOne) {
  testing::TempDir dir;
  auto file = dir.path() / kTrendsRateLimitFile;
  TrendsRateLimiter limiter;
  ASSERT_TRUE(limiter.record(file, kNow - seconds(10)).ok());
  const std::string before = read_text(file);
  std::string seen_during_write;
  // Reads the target during the second save, when it must still hold the first save's text in
  // full.
  testing_hooks::before_durable_rename = [&] { seen_during_write = read_text(file); };
  ASSERT_TRUE(limiter.record(file, kNow).ok());
  // The hook is global and captures this test's locals by reference, so it must not outlive them.
  testing_hooks::before_durable_rename = nullptr;
  EXPECT_EQ(seen_during_write, before);
  EXPECT_EQ(read_text(file), file_of({kNow - seconds(10), kNow}));
}

TEST(TrendsRateLimit, WaitTexts) {
  // Values on both sides of each change of form: 59 and 60 for minutes, 3599 and 3600 for hours.
  // 3661 shows that the seconds disappear once there are hours.
  struct Case {
    int64_t wait;
    const char* text;
  } cases[] = {{0, "1s"},     {1, "1s"},         {59, "59s"},     {60, "1m"},
               {61, "1m 1s"}, {3599, "59m 59s"}, {3600, "1h 0m"}, {3661, "1h 1m"}};
  for (const auto& c : cases) EXPECT_EQ(trends_wait_text(c.wait), c.text) << c.wait;
}

TEST(TrendsRateLimit, StatusCommandReadsTheAppDataFolder) {
  testing::TempDir dir;
  // Set before the command runs, because the path of the state file is worked out on each call.
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  testing::TestApp test;
  Json status = testing::value_of(testing::call_registered(test.app, "get_google_search_trends_rate_limit_status", {}));
  // The limiter behind the command is shared by the whole process, so what remains could depend on
  // earlier use. The maximum is constant.
  EXPECT_EQ(status["maxRequestsPerHour"], 5);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / kAppIdentifier / kTrendsRateLimitFile));
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace tavorin::lib::trends
