/*
 * Sends calls through handle_invoke_with against a small table and compares the replies, and
 * checks value_reply and the table rules directly. The arm handlers either leave a trace in a
 * global or answer with something recognisable, so a test can tell which one ran and what it
 * received. The call helper turns the reply callback into a value the test waits for, which lets
 * pool commands and inline commands be tested in the same way. The CommandTable tests cover
 * made-up tables with bad names as well as the program's own table.
 */
#include "lib/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "testing/cpp/test_app.h"

namespace tavorin::lib {
namespace {

// Atomic because the arms that write it run on pool workers while the test thread reads it. The
// thread id below needs no such care: its arm is inline, so it is written and read on the same
// thread.
std::atomic<int> g_last_arm{0};
std::thread::id g_inline_thread;

Result<Json> arm_short(CommandCall&) {
  g_last_arm = 1;
  return Json("short");
}
Result<Json> arm_dependency(CommandCall&) {
  g_last_arm = 2;
  return Json("dependency");
}
Result<Json> arm_rate_limit(CommandCall&) {
  g_last_arm = 3;
  return Json("rate");
}
Result<Json> arm_inline(CommandCall&) {
  g_inline_thread = std::this_thread::get_id();
  return Json(nullptr);
}
Result<Json> arm_fails(CommandCall&) { return fail("It went wrong."); }
Result<Json> arm_throws(CommandCall&) { throw std::runtime_error("boom"); }
// Reads query before bindValues, so a call with both wrong is answered with the sentence about
// query. A missing or null bindValues comes back as an empty array.
Result<Json> arm_reads_args(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto query, args.required_string("query"));
  TAVORIN_TRY(auto values, args.optional_array("bindValues"));
  return Json{{"query", query}, {"values", values ? *values : Json::array()}};
}

// Echoes the bytes as a binary value but the samples as they were read, so one reply shows both
// what leaves the text and what stays in it.
Result<Json> arm_bytes(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto bytes, args.take_bytes("data"));
  TAVORIN_TRY(auto samples, args.required_samples("samples"));
  return Json{{"bytes", Json::binary(bytes)}, {"samples", samples}};
}

// The names cover both length limits: exit_app has 8 characters and the two trends names have 42.
// Those two share a length slot and differ only in the middle, so finding the right one depends on
// the byte comparison.
constexpr CommandSpec kTable[] = {
    {"read_document_blob", CommandMode::kTask, &arm_bytes},
    {"exit_app", CommandMode::kTask, &arm_short},
    {"get_google_search_trends_dependency_status", CommandMode::kTask, &arm_dependency},
    {"get_google_search_trends_rate_limit_status", CommandMode::kTask, &arm_rate_limit},
    {"probe_accelerator", CommandMode::kInline, &arm_inline},
    {"fails_cleanly", CommandMode::kTask, &arm_fails},
    {"throws_inside", CommandMode::kTask, &arm_throws},
    {"workspace_db_select", CommandMode::kTask, &arm_reads_args},
};

std::optional<CommandReply> call(App& app, std::string_view name, Json args = Json::object(),
                                 ReplyForm form = ReplyForm::kText) {
  static const CommandIndex index(kTable);
  // Shared because std::function needs a callable that can be copied, and a promise can only be
  // moved.
  auto done = std::make_shared<std::promise<CommandReply>>();
  auto future = done->get_future();
  // An unknown name must return here: its callback never runs, and since done still holds the
  // promise, get() would wait forever.
  if (!handle_invoke_with(
          index, app, name, std::move(args), [done](CommandReply r) { done->set_value(std::move(r)); }, form))
    return std::nullopt;
  // An inline command has already filled the promise by now; for a pool command this blocks until
  // the worker replies.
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

// Two bytes make one sample, low byte first, and the subtype is what sets the value apart from
// plain bytes.
Json samples_binary(std::vector<uint8_t> little_endian) {
  return Json::binary(std::move(little_endian), kInt16SamplesSubtype);
}

// Typed arrays from the page arrive as binary values; each reads as the array of
// its numbers would, and a reply's bytes leave the text only in the bridge's form.
TEST(Dispatcher, ByteArgumentsReadTheSameAsArraysOfTheirNumbers) {
  testing::TestApp t;
  struct Case {
    const char* name;
    Json data;
    Json samples;
    std::string body;
  };
  // In the second case the pairs ff ff, 02 00, 00 80 and ff 7f read as -1, 2, -32768 and 32767,
  // the last two being the ends of the 16-bit range. As bytes, 03 00 ff 00 gives 3 and 255, while
  // 00 01 is 256 and gets the same sentence as a plain 256 in an array.
  const std::vector<Case> cases = {
      {"number arrays", Json::array({0, 255}), Json::array({-1, 2}), R"({"bytes":[0,255],"samples":[-1,2]})"},
      {"Uint8Array bytes and Int16Array samples", Json::binary({0, 255}),
       samples_binary({0xff, 0xff, 2, 0, 0x00, 0x80, 0xff, 0x7f}),
       R"({"bytes":[0,255],"samples":[-1,2,-32768,32767]})"},
      {"a Uint8Array given as samples", Json::array({1}), Json::binary({200, 7}), R"({"bytes":[1],"samples":[200,7]})"},
      {"an Int16Array of byte values given as bytes", samples_binary({3, 0, 255, 0}), Json::array(),
       R"({"bytes":[3,255],"samples":[]})"},
      {"an Int16Array holding 256", samples_binary({0, 1}), Json::array(),
       "invalid args `data` for command `read_document_blob`: invalid type: integer `256`, expected u8"},
      {"a number out of range", Json::array({256}), Json::array(),
       "invalid args `data` for command `read_document_blob`: invalid type: integer `256`, expected u8"},
  };
  for (const auto& c : cases) {
    auto reply = call(t.app, "read_document_blob", {{"data", c.data}, {"samples", c.samples}});
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->body, c.body) << c.name;
  }
  auto apart = call(t.app, "read_document_blob", {{"data", Json::binary({4, 5})}, {"samples", Json::array()}},
                    ReplyForm::kPartsApart);
  ASSERT_TRUE(apart && apart->ok);
  // Only the binary value is replaced by null; the empty samples array is ordinary JSON and stays
  // in the text.
  EXPECT_EQ(apart->body, R"({"bytes":null,"samples":[]})");
  ASSERT_EQ(apart->binaries.size(), 1u);
  EXPECT_EQ(apart->binaries[0].path, Json::array({"bytes"}));
  EXPECT_EQ(static_cast<const std::vector<uint8_t>&>(apart->binaries[0].bytes), std::vector<uint8_t>({4, 5}));
}

TEST(Dispatcher, LongTextsLeaveTheReplyOnlyWhenItsPartsGoApart) {
  // The limit is inclusive: 65536 bytes leave the text, and 65535 stay.
  const std::string long_text(kLongTextBytes, 'x');
  const std::string short_text(kLongTextBytes - 1, 'y');
  Json value = {{"rows", Json::array({{{"big", long_text}, {"small", short_text}}})}, {"title", long_text + "!"}};

  // The value is copied here, so the kText reply below still starts from the complete one.
  auto apart = value_reply(value, ReplyForm::kPartsApart);
  ASSERT_EQ(apart.texts.size(), 2u);
  // A path mixes object keys and array positions, so the receiver can put a text back at any
  // depth.
  EXPECT_EQ(apart.texts[0].path, Json::array({"rows", 0, "big"}));
  EXPECT_EQ(apart.texts[0].text, long_text);
  EXPECT_EQ(apart.texts[1].path, Json::array({"title"}));
  EXPECT_EQ(apart.texts[1].text, long_text + "!");
  EXPECT_EQ(apart.body, R"({"rows":[{"big":null,"small":")" + short_text + R"("}],"title":null})");

  auto inline_reply = value_reply(value, ReplyForm::kText);
  EXPECT_TRUE(inline_reply.texts.empty());
  EXPECT_EQ(inline_reply.body, dump_json(value));
}

TEST(Dispatcher, NearMissNamesAreUnknown) {
  testing::TestApp t;
  // The 7-character, 43-character and empty names fail the length bounds. The names with changed
  // case and the one ending in z have a valid length and fail only on comparison, and the trailing
  // space moves exit_app to the slot for 9, which is empty.
  for (const std::string& name :
       std::vector<std::string>{"Exit_app", "exit_app ", "EXIT_APP", "exit_ap", std::string(43, 'a'),
                                "get_google_search_trends_dependency_statuz", ""}) {
    EXPECT_FALSE(call(t.app, name)) << name;
  }
  EXPECT_EQ(command_not_found("nope"), "Command nope not found");
}

TEST(Dispatcher, InlineCommandsRunOnTheCallingThread) {
  testing::TestApp t;
  ASSERT_TRUE(call(t.app, "probe_accelerator"));
  // Equality shows that the handler ran on this thread and not on a worker.
  EXPECT_EQ(g_inline_thread, std::this_thread::get_id());
}

TEST(Dispatcher, FailuresAndExceptionsBecomeSentences) {
  testing::TestApp t;
  auto failed = call(t.app, "fails_cleanly");
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->ok);
  // An error the handler returns passes through unchanged; only an exception gets the prefix with
  // the command's name.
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
  // Arguments that are not an object read like an object without the key. For the optional
  // bindValues, null counts as absent, but a value of the wrong type is still refused.
  const Case cases[] = {
      {"missing query", Json::object(), false,
       "invalid args `query` for command `workspace_db_select`: command workspace_db_select missing required key "
       "query"},
      {"query not a text", Json{{"query", 5}}, false,
       "invalid args `query` for command `workspace_db_select`: invalid type: integer `5`, expected a string"},
      {"args not an object", Json::array(), false,
       "invalid args `query` for command `workspace_db_select`: command workspace_db_select missing required key "
       "query"},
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
  // One character over the limit; dropping the first gives the longest accepted name, 42. The
  // table entries only view this string, so it must outlive the cases.
  const std::string too_long(43, 'a');
  // The duplicate case uses a different mode and handler for its second entry, which shows that
  // the name alone decides.
  const std::vector<Case> cases = {
      {"shortest and longest",
       {{"exit_app", CommandMode::kTask, &arm_short},
        {std::string_view(too_long).substr(1), CommandMode::kTask, &arm_short}},
       ""},
      {"seven characters",
       {{"exit_ap", CommandMode::kTask, &arm_short}},
       "Command name \"exit_ap\" is outside the allowed lengths (8 to 42 characters)"},
      {"forty-three characters",
       {{too_long, CommandMode::kTask, &arm_short}},
       "Command name \"" + too_long + "\" is outside the allowed lengths (8 to 42 characters)"},
      {"empty",
       {{"", CommandMode::kTask, &arm_short}},
       "Command name \"\" is outside the allowed lengths (8 to 42 characters)"},
      {"twice",
       {{"exit_app", CommandMode::kTask, &arm_short}, {"exit_app", CommandMode::kInline, &arm_inline}},
       "Command name \"exit_app\" is listed twice"},
  };
  for (const auto& c : cases) {
    auto checked = check_command_table(c.table);
    EXPECT_EQ(checked ? "" : checked.error(), c.expected) << c.name;
    if (c.expected.empty()) {
      EXPECT_NO_THROW(CommandIndex{c.table}) << c.name;
    } else {
      // The constructor runs the same check, so each refused table must also throw.
      EXPECT_THROW(CommandIndex{c.table}, std::logic_error) << c.name;
    }
  }
  EXPECT_TRUE(check_command_table(command_table()));
}

// Tests the name rules without check_command_table and reports each bad entry by name. It also
// requires a handler, because run_command calls it with no null test.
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
