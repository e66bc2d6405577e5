/*
 * Drives the trends functions against a fake Python installation whose behaviour is chosen through
 * environment variables. The request tests join the fake and a fresh limiter in a context, call
 * fetch_trends and mostly compare the outcome as one string. The fake must exist before the call,
 * as it supplies the interpreter path and the data folder. Several tests then check that the
 * temporary folder is empty and how many requests the limiter has left.
 */
#include "lib/trends/trends_helper.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "common/app_folders.h"
#include "testing/cpp/fake_trends_python.h"
#include "testing/cpp/reply_checks.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin::lib::trends {
namespace {

namespace fs = std::filesystem;
using testing::fakes::FakeTrendsPython;

// Stores a plain pointer to the limiter, which must outlive the context. The time limit keeps its
// default unless a test changes it.
TrendsContext context_of(const FakeTrendsPython& fake, TrendsRateLimiter& limiter) {
  return {fake.data_folder() / kTrendsRateLimitFile, &limiter, fake.python()};
}

// Puts success and failure into one string, so that a table can expect either; the "ERR " prefix
// keeps an error from passing for an answer.
std::string answer_of(const Result<Json>& got) { return got.ok() ? dump_json(*got) : "ERR " + got.error(); }

TEST(TrendsHelper, ChecksWhichPackageThePythonOfTheAppHas) {
  FakeTrendsPython fake;
  // Shows that the fake stands where the app's own environment is looked up; otherwise the result
  // would be the bare "python3".
  EXPECT_EQ(find_python_command(), fake.python());
  struct Case {
    const char* modules;
    std::string answer;
  } cases[] = {
      {"fake_pytrends",
       R"({"available":true,"pythonCommand":")" + fake.python() +
           R"(","moduleName":"pytrends_modern","message":"Google Trends dependencies are installed."})"},
      {"fake_pytrends_only", R"({"available":true,"pythonCommand":")" + fake.python() +
                                 R"(","moduleName":"pytrends","message":"Google Trends dependencies are installed."})"},
      {"", R"({"available":false,"pythonCommand":")" + fake.python() +
               R"(","moduleName":null,"message":"Google Trends needs the Python package pytrends-modern."})"},
  };
  for (const auto& c : cases) {
    fake.modules(c.modules);
    EXPECT_EQ(answer_of(check_trends_dependencies(fake.python())), c.answer) << c.modules;
  }
  // Only the prefix is compared, since the parser's own words follow it.
  setenv("TAVORIN_FAKE_TRENDS_CANNED", "not json", 1);
  EXPECT_EQ(answer_of(check_trends_dependencies(fake.python())).rfind("ERR Invalid Python JSON: ", 0), 0u);
  // The output is still not JSON, but a non-zero exit is looked at first, so the same call now
  // returns a status. The expected message is the fallback for empty standard error.
  setenv("TAVORIN_FAKE_TRENDS_EXIT", "3", 1);
  EXPECT_EQ(answer_of(check_trends_dependencies(fake.python())),
            R"({"available":false,"pythonCommand":")" + fake.python() +
                R"(","moduleName":null,"message":"Python could not check installed packages."})");
  testing::TestApp test;
  // Left set, these would also shape the answer to the registered command, which runs the same
  // probe.
  unsetenv("TAVORIN_FAKE_TRENDS_CANNED");
  unsetenv("TAVORIN_FAKE_TRENDS_EXIT");
  fake.modules("fake_pytrends");
  Json status = testing::value_of(testing::call_registered(test.app, "get_google_search_trends_dependency_status", {}));
  EXPECT_EQ(status["moduleName"], "pytrends_modern");
}

TEST(TrendsHelper, AnswersWhatTheHelperPrints) {
  // Each row sets either scenario or canned and leaves the other null.
  struct Case {
    const char* name;
    const char* scenario;  // the real script with the fake TrendReq
    const char* canned;    // or a helper that prints this and exits with `exit`
    const char* exit;
    std::vector<std::string> keywords;
    // The full text from answer_of, except in the "data" row and the "no JSON" row, where it is
    // only the beginning.
    std::string answer;
  } cases[] = {
      {"data",
       "data",
       nullptr,
       "0",
       {"wind", "solar"},
       R"({"dates":["2024-01-07","2024-01-14","2024-01-21"],"values":{"solar":[11.0,0.0,31.0],"wind":[10.0,0.0,30.0]},)"
       R"("relatedQueries":{"solar":[{"query":"solar query 0","value":100.0},{"query":"solar query 2","value":98.0})"},
      {"no data",
       "empty",
       nullptr,
       "0",
       {"solar"},
       R"({"dates":[],"values":{},"relatedQueries":{},"relatedTopics":{}})"},
      {"no keywords", "data", nullptr, "0", {}, "ERR Google trends error: keywords must be a non-empty list"},
      {"only a blank keyword",
       "data",
       nullptr,
       "0",
       {"   "},
       "ERR Google trends error: keywords must contain at least one non-empty string"},
      {"a traceback without JSON",
       "traceback",
       nullptr,
       "0",
       {"solar"},
       "ERR Google trends request failed (python exit exit code: 1). Traceback (most recent call last):\n  File "
       "\"x.py\", line 1\nRuntimeError: boom"},
      {"a failure with nothing but a blank",
       nullptr,
       " ",
       "4",
       {"solar"},
       "ERR Google trends request failed (python exit exit code: 4). Unknown Python error"},
      {"an error with exit code 0", nullptr, R"({"error":"quota"})", "0", {"solar"}, "ERR Google trends error: quota"},
      {"no JSON with exit code 0", nullptr, "[1,", "0", {"solar"}, "ERR Invalid python JSON: "},
      {"keys sorted, numeric strings read, the rest dropped",
       nullptr,
       R"({"dates":["b",1,"a"],"values":{"z":[1,"2",2.5],"a":[3],"m":"x"},)"
       R"("relatedQueries":{"z":[{"query":"q1","value":"42.5"},{"query":"q2","value":" 42"},)"
       R"({"query":"q3","value":"n/a"},{"query":"q4","value":"-1e3"},{"query":"q5","value":"INF"},{"query":7,"value":1}],)"
       R"("a":5},"relatedTopics":{"b":[{"topic":"t","value":2}],"a":[]},"extra":1})",
       "0",
       {"z"},
       R"({"dates":["b","a"],"values":{"a":[3.0],"z":[1.0,2.5]},"relatedQueries":{"a":[],"z":[{"query":"q1","value":42.5},)"
       R"({"query":"q4","value":-1000.0},{"query":"q5","value":null}]},"relatedTopics":{"a":[],"b":[{"topic":"t","value":2.0}]}})"},
  };
  // The last row exercises the filters: "m" goes because "x" is no list, " 42" and "n/a" do not
  // read as numbers, "-1e3" becomes -1000.0, and "INF" counts as a number but is written as null.
  for (const auto& c : cases) {
    FakeTrendsPython fake;
    if (c.scenario) setenv("TAVORIN_FAKE_TRENDS_SCENARIO", c.scenario, 1);
    if (c.canned) setenv("TAVORIN_FAKE_TRENDS_CANNED", c.canned, 1);
    setenv("TAVORIN_FAKE_TRENDS_EXIT", c.exit, 1);
    // New in each round along with the fake, so one recorded request leaves 4; a count carried
    // over would leave fewer from the second row on.
    TrendsRateLimiter limiter;
    std::string answer =
        answer_of(fetch_trends({c.keywords, "2024-01-01 2024-02-01", "US"}, context_of(fake, limiter)));
    if (std::string(c.name) == "data" || std::string(c.name).rfind("no JSON", 0) == 0)
      EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << c.name;
    else
      EXPECT_EQ(answer, c.answer) << c.name;
    // fetch_trends has returned, so its ScriptFolder has been destroyed, on the error paths as
    // well.
    EXPECT_TRUE(fake.temporary_folder_empty()) << c.name;
    // Every request counts, whatever its outcome.
    auto status = limiter.status(context_of(fake, limiter).rate_limit_file, std::chrono::system_clock::now());
    EXPECT_EQ((*status)["remainingRequests"], 4) << c.name;
  }
}

TEST(TrendsHelper, RunsTheScriptFromAPrivateFolderWithoutItsFolderOnThePath) {
  FakeTrendsPython fake;
  TrendsRateLimiter limiter;
  ASSERT_TRUE(fetch_trends({{"solar"}, "today 12-m", ""}, context_of(fake, limiter)).ok());
  std::string log = fake.log();
  // Only the fixed beginning of the folder name can be expected, as mkdtemp fills in the rest.
  EXPECT_NE(log.find("argv: -P " + (fs::temp_directory_path() / "tavorin-trends-").string()), std::string::npos) << log;
  EXPECT_NE(log.find("/tavorin_google_trends_"), std::string::npos) << log;
  EXPECT_NE(log.find("folder-mode: 700\n"), std::string::npos) << log;
  EXPECT_EQ(helper_request({{"b", "a"}, "2024-01-01 2024-02-01", "US"}),
            R"({"geo":"US","hl":"en-US","keywords":["b","a"],"timeframe":"2024-01-01 2024-02-01","tz":360})");
}

TEST(TrendsHelper, WithoutPythonTheRequestFailsToStartYetCounts) {
  FakeTrendsPython fake;
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  TrendsRateLimiter limiter;
  TrendsContext context = context_of(fake, limiter);
  // A bare name is searched for in PATH, which now leads nowhere; the fake's full path would not
  // depend on it.
  context.python = "python3";
  EXPECT_EQ(answer_of(fetch_trends({{"solar"}, "today 12-m", ""}, context)),
            "ERR Could not start python3: No such file or directory");
  EXPECT_EQ(answer_of(check_trends_dependencies("python3")), "ERR Could not start python3: No such file or directory");
  // The environment belongs to the whole process, so later tests would inherit the broken PATH.
  // The checks above are EXPECT, which carry on after a failure and so reach this line.
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(fake.temporary_folder_empty());
  // The failed start used up one request, because recording comes before run_child; the probe
  // takes no limiter and adds nothing.
  EXPECT_EQ((*limiter.status(context.rate_limit_file, std::chrono::system_clock::now()))["remainingRequests"], 4);
}

TEST(TrendsHelper, KillsAHelperThatOutlivesItsLimit) {
  FakeTrendsPython fake;
  setenv("TAVORIN_FAKE_TRENDS_SCENARIO", "hang", 1);
  TrendsRateLimiter limiter;
  TrendsContext context = context_of(fake, limiter);
  // Replaces the default of 120 seconds; the expected message takes its number from this value.
  context.time_limit = std::chrono::seconds(2);
  EXPECT_EQ(answer_of(fetch_trends({{"solar"}, "today 12-m", ""}, context)),
            "ERR Google trends request timed out after 2 seconds.");
  EXPECT_TRUE(fake.temporary_folder_empty());
}

TEST(TrendsHelper, AnswersTwoRequestsMadeAtOnce) {
  FakeTrendsPython fake;
  TrendsRateLimiter limiter;
  // Each thread assigns only its own result, and both are read after the joins, so the results
  // need no lock. The limiter and the fake are shared by both threads.
  Result<Json> first = fail(""), second = fail("");
  std::thread a([&] { first = fetch_trends({{"solar"}, "today 12-m", ""}, context_of(fake, limiter)); });
  std::thread b([&] { second = fetch_trends({{"wind"}, "today 12-m", ""}, context_of(fake, limiter)); });
  a.join();
  b.join();
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok()) << second.error();
  // Each answer must hold its own keyword, which would fail if the two requests mixed up their
  // input or output.
  EXPECT_TRUE((*first)["values"].contains("solar"));
  EXPECT_TRUE((*second)["values"].contains("wind"));
  EXPECT_TRUE(fake.temporary_folder_empty());
}

}  // namespace
}  // namespace tavorin::lib::trends
