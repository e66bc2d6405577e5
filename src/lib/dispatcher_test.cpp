#include "lib/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "testing/cpp/test_app.h"

namespace tavorin::lib {
namespace {

std::atomic<int> g_last_arm{0};
std::thread::id g_inline_thread;

Result<Json> arm_short(CommandCall&) { g_last_arm = 1; return Json("short"); }
Result<Json> arm_dependency(CommandCall&) { g_last_arm = 2; return Json("dependency"); }
Result<Json> arm_rate_limit(CommandCall&) { g_last_arm = 3; return Json("rate"); }
Result<Json> arm_inline(CommandCall&) { g_inline_thread = std::this_thread::get_id(); return Json(nullptr); }
Result<Json> arm_fails(CommandCall&) { return fail("It went wrong."); }
Result<Json> arm_throws(CommandCall&) { throw std::runtime_error("boom"); }
Result<Json> arm_reads_args(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto query, args.required_string("query"));
  TAVORIN_TRY(auto values, args.optional_array("bindValues"));
  return Json{{"query", query}, {"values", values ? *values : Json::array()}};
}

constexpr CommandSpec kTable[] = {
    {"exit_app", CommandMode::kTask, &arm_short},
    {"get_google_search_trends_dependency_status", CommandMode::kTask, &arm_dependency},
    {"get_google_search_trends_rate_limit_status", CommandMode::kTask, &arm_rate_limit},
    {"probe_accelerator", CommandMode::kInline, &arm_inline},
    {"fails_cleanly", CommandMode::kTask, &arm_fails},
    {"throws_inside", CommandMode::kTask, &arm_throws},
    {"workspace_db_select", CommandMode::kTask, &arm_reads_args},
};

std::optional<CommandReply> call(App& app, std::string_view name, Json args = Json::object()) {
  static const CommandIndex index(kTable);
  auto done = std::make_shared<std::promise<CommandReply>>();
  auto future = done->get_future();
  if (!handle_invoke_with(index, app, name, std::move(args), [done](CommandReply r) { done->set_value(std::move(r)); }))
    return std::nullopt;
  return future.get();
}

TEST(Dispatcher, ShortestAndLongestNamesReachTheirArms) {
  testing::TestApp t;
  ASSERT_TRUE(call(t.app, "exit_app"));
  EXPECT_EQ(g_last_arm, 1);
  auto dep = call(t.app, "get_google_search_trends_dependency_status");
  ASSERT_TRUE(dep);
  EXPECT_EQ(dep->body, "\"dependency\"");
  auto rate = call(t.app, "get_google_search_trends_rate_limit_status");
  ASSERT_TRUE(rate);
  EXPECT_EQ(rate->body, "\"rate\"");
}

TEST(Dispatcher, NearMissNamesAreUnknown) {
  testing::TestApp t;
  for (const std::string& name : std::vector<std::string>{"Exit_app", "exit_app ", "EXIT_APP", "exit_ap", std::string(43, 'a'),
                           "get_google_search_trends_dependency_statuz", ""}) {
    EXPECT_FALSE(call(t.app, name)) << name;
  }
  EXPECT_EQ(command_not_found("nope"), "Command nope not found");
}

TEST(Dispatcher, InlineCommandsRunOnTheCallingThread) {
  testing::TestApp t;
  ASSERT_TRUE(call(t.app, "probe_accelerator"));
  EXPECT_EQ(g_inline_thread, std::this_thread::get_id());
}

TEST(Dispatcher, FailuresAndExceptionsBecomeSentences) {
  testing::TestApp t;
  auto failed = call(t.app, "fails_cleanly");
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->body, "It went wrong.");
  auto thrown = call(t.app, "throws_inside");
  ASSERT_TRUE(thrown);
  EXPECT_FALSE(thrown->ok);
  EXPECT_EQ(thrown->body, "Command throws_inside failed: boom");
}

TEST(Dispatcher, ArgumentSentences) {
  testing::TestApp t;
  struct Case {
    const char* name;
    Json args;
    bool ok;
    std::string body;
  };
  const Case cases[] = {
      {"missing query", Json::object(), false,
       "invalid args `query` for command `workspace_db_select`: command workspace_db_select missing required key query"},
      {"query not a text", Json{{"query", 5}}, false,
       "invalid args `query` for command `workspace_db_select`: invalid type: integer `5`, expected a string"},
      {"args not an object", Json::array(), false,
       "invalid args `query` for command `workspace_db_select`: command workspace_db_select missing required key query"},
      {"bindValues null", Json{{"query", "SELECT 1"}, {"bindValues", nullptr}}, true,
       R"({"query":"SELECT 1","values":[]})"},
      {"bindValues missing, extra keys ignored", Json{{"query", "SELECT 1"}, {"extra", true}}, true,
       R"({"query":"SELECT 1","values":[]})"},
      {"bindValues wrong type", Json{{"query", "q"}, {"bindValues", "x"}}, false,
       "invalid args `bindValues` for command `workspace_db_select`: invalid type: string \"x\", expected a sequence"},
  };
  for (const auto& c : cases) {
    auto reply = call(t.app, "workspace_db_select", c.args);
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->ok, c.ok) << c.name;
    EXPECT_EQ(reply->body, c.body) << c.name;
  }
}

// A name outside the lengths used to be left out of the index without a word,
// so the command answered "not found" although it was in the table.
TEST(CommandTable, ANameOutsideTheLengthsOrListedTwiceIsRefused) {
  struct Case {
    const char* name;
    std::vector<CommandSpec> table;
    std::string expected;  // empty: accepted
  };
  const std::string too_long(43, 'a');
  const std::vector<Case> cases = {
      {"shortest and longest", {{"exit_app", CommandMode::kTask, &arm_short}, {std::string_view(too_long).substr(1), CommandMode::kTask, &arm_short}}, ""},
      {"seven characters", {{"exit_ap", CommandMode::kTask, &arm_short}},
       "Command name \"exit_ap\" is outside the allowed lengths (8 to 42 characters)"},
      {"forty-three characters", {{too_long, CommandMode::kTask, &arm_short}},
       "Command name \"" + too_long + "\" is outside the allowed lengths (8 to 42 characters)"},
      {"empty", {{"", CommandMode::kTask, &arm_short}},
       "Command name \"\" is outside the allowed lengths (8 to 42 characters)"},
      {"twice", {{"exit_app", CommandMode::kTask, &arm_short}, {"exit_app", CommandMode::kInline, &arm_inline}},
       "Command name \"exit_app\" is listed twice"},
  };
  for (const auto& c : cases) {
    auto checked = check_command_table(c.table);
    EXPECT_EQ(checked ? "" : checked.error(), c.expected) << c.name;
    if (c.expected.empty()) {
      EXPECT_NO_THROW(CommandIndex{c.table}) << c.name;
    } else {
      EXPECT_THROW(CommandIndex{c.table}, std::logic_error) << c.name;
    }
  }
  EXPECT_TRUE(check_command_table(command_table()));
}

TEST(CommandTable, EveryNameIsUniqueAndWithinTheLengthLimits) {
  std::set<std::string_view> seen;
  for (const auto& spec : command_table()) {
    EXPECT_TRUE(seen.insert(spec.name).second) << spec.name;
    EXPECT_GE(spec.name.size(), kMinCommandNameLength) << spec.name;
    EXPECT_LE(spec.name.size(), kMaxCommandNameLength) << spec.name;
    EXPECT_NE(spec.handler, nullptr) << spec.name;
  }
}

}  // namespace
}  // namespace tavorin::lib
