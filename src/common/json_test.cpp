#include "common/json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "testing/cpp/fake_cloud_peers.h"
#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/headless_process.h"

namespace tavorin {
namespace {

// Bytes answered as a binary value reach the page as the same text a JSON array
// of their numbers has.
TEST(ByteArrayJson, MatchesTheArrayOfNumbersForEveryLength) {
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  const std::vector<std::vector<uint8_t>> cases = {
      {}, {0}, {9}, {10}, {99}, {100}, {255}, {255, 0}, {0, 255, 7}, {100, 10, 1}, all,
  };
  for (const auto& bytes : cases) {
    std::string expected = Json(bytes).dump();
    EXPECT_EQ(byte_array_json(bytes), expected);
    EXPECT_EQ(dump_json(Json::binary(bytes)), expected);
  }
}

// A reply's bytes leave the text for the window's bridge and come back where they
// were; the text keeps null in their place, and the headless runner's text still
// spells them as numbers wherever they sit.
TEST(BinaryParts, TakenOutWithTheirPathsAndPutBack) {
  Json value = {
      {"assetId", "a"}, {"data", Json::binary({1, 2, 3})}, {"list", {Json::binary({}), 5, {{"x", Json::binary({9})}}}}};
  EXPECT_EQ(dump_json(value), R"({"assetId":"a","data":[1,2,3],"list":[[],5,{"x":[9]}]})");
  Json original = value;
  auto parts = take_binaries(value);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].path, Json::array({"data"}));
  EXPECT_EQ(parts[1].path, Json::parse(R"(["list",0])"));
  EXPECT_EQ(parts[2].path, Json::parse(R"(["list",2,"x"])"));
  EXPECT_EQ(static_cast<const std::vector<uint8_t>&>(parts[2].bytes), std::vector<uint8_t>({9}));
  EXPECT_EQ(dump_json(value), R"({"assetId":"a","data":null,"list":[null,5,{"x":null}]})");
  for (auto& part : parts) EXPECT_TRUE(put_binary(value, part.path, std::move(part.bytes)));
  EXPECT_EQ(value, original);

  Json top = Json::binary({7});
  auto whole = take_binaries(top);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].path, Json::array());
  EXPECT_TRUE(top.is_null());
}

TEST(BinaryParts, APathThatDoesNotLeadToANullIsRefused) {
  const Json args = {{"data", nullptr}, {"name", "x"}, {"list", {nullptr}}};
  for (const char* path : {R"(["name"])", R"(["missing"])", R"(["list",1])", R"(["list","0"])", R"([0])", R"("data")",
                           R"(["data","deeper"])", R"([])"}) {
    Json copy = args;
    EXPECT_FALSE(put_binary(copy, Json::parse(path), Json::binary_t(std::vector<uint8_t>{1}))) << path;
    EXPECT_EQ(copy, args) << path;
  }
  Json copy = args;
  EXPECT_TRUE(put_binary(copy, Json::parse(R"(["list",0])"), Json::binary_t(std::vector<uint8_t>{1})));
  // Samples keep their kind on the way in.
  EXPECT_TRUE(
      put_binary(copy, Json::parse(R"(["data"])"), Json::binary_t(std::vector<uint8_t>{1, 0}, kInt16SamplesSubtype)));
  EXPECT_EQ(copy["data"].get_binary().subtype(), kInt16SamplesSubtype);
}

std::string nested(size_t levels, const char* open = "[", const char* close = "]", const char* inner = "") {
  std::string text;
  for (size_t i = 0; i < levels; ++i) text += open;
  text += inner;
  for (size_t i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(ParseJson, AcceptsNestingUpToTheLimit) {
  for (const std::string& text : {nested(kMaxJsonNestingDepth), nested(kMaxJsonNestingDepth, "{\"a\":", "}", "0")}) {
    auto parsed = parse_json(text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(dump_json(*parsed), text);
  }
}

// Before the limit, a value this deep parsed and then ended the process with a
// stack overflow when it was copied or serialised.
TEST(ParseJson, RefusesDeeperNestingWithItsSentence) {
  for (const std::string& text :
       {nested(kMaxJsonNestingDepth + 1), nested(100000), nested(100000, "{\"a\":", "}", "0"),
        std::string("{\"cmd\":\"x\",\"args\":") + nested(47600) + "}", std::string(200000, '[')}) {
    SCOPED_TRACE(text.substr(0, 40));
    auto parsed = parse_json(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), kJsonTooDeep);
  }
}

TEST(ParseJson, BracketsInsideStringsDoNotCount) {
  std::string brackets(10000, '[');
  for (const std::string& text :
       {"[\"" + brackets + "\"]", "{\"k\\\"" + brackets + "\":1}", "[\"\\\\\"," + nested(3) + "]"}) {
    SCOPED_TRACE(text.substr(0, 40));
    auto parsed = parse_json(text);
    EXPECT_TRUE(parsed) << parsed.error();
  }
}

TEST(ParseJson, SyntaxErrorsAnswerTheParsersDescription) {
  for (const char* text : {"", "not json", "[1,", "{\"a\" 1}", "[\"\\\"]"}) {
    SCOPED_TRACE(text);
    auto parsed = parse_json(text);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find("parse error"), std::string::npos) << parsed.error();
  }
}

// Through the real runner: a request nested 47,600 levels deep, and replies of
// 60,000 nested arrays from whatever listens on the Ollama port or a provider's
// address, each used to end the process with SIGSEGV. Now each answers its
// sentence and the runner goes on.
TEST(ParseJson, DeeplyNestedInputFromOutsideAnswersASentence) {
  testing::fakes::FakeOllamaServer ollama;
  testing::fakes::ScriptedReply deep;
  deep.pieces = {nested(60000)};
  ollama.script("/api/tags", deep);
  testing::fakes::FakeProviderServer provider;
  testing::fakes::CloudReply deep_reply;
  deep_reply.pieces = {nested(60000)};
  provider.script("POST /v1/sonar", deep_reply);
  auto home = testing::make_private_home("json-depth");
  testing::HeadlessProcess headless(home, {{"TAVORIN_PERPLEXITY_BASE_URL", provider.base_url()}});

  std::string request =
      R"({"cmd":"workspace_db_select","args":{"query":"SELECT 1","bindValues":)" + nested(47600) + "}}";
  EXPECT_EQ(headless.call_line(request), (Json{{"ok", false}, {"error", kJsonTooDeep}}));
  EXPECT_EQ(headless.call("list_ollama_models", {{"baseUrl", ollama.base_url()}}),
            (Json{{"ok", false}, {"error", std::string("Could not parse Ollama model list: ") + kJsonTooDeep}}));
  EXPECT_EQ(
      headless.call("request_ollama_json", {{"baseUrl", ollama.base_url()}, {"path", "/api/tags"}, {"method", "GET"}}),
      (Json{{"ok", false}, {"error", std::string("Could not parse Ollama response: ") + kJsonTooDeep}}));
  EXPECT_EQ(headless.call("request_provider_chat_completion", {{"provider", "perplexity"},
                                                               {"model", "sonar"},
                                                               {"apiKey", provider.valid_key()},
                                                               {"body", {{"messages", Json::array()}}}}),
            (Json{{"ok", false}, {"error", std::string("Could not parse provider response: ") + kJsonTooDeep}}));
  EXPECT_EQ(headless.call("workspace_db_select", {{"query", "SELECT 1 AS one"}}),
            (Json{{"ok", true}, {"value", {{{"one", 1}}}}}));
  EXPECT_EQ(headless.finish(), 0) << headless.stderr_text();
  std::filesystem::remove_all(home.root);
}

}  // namespace
}  // namespace tavorin
