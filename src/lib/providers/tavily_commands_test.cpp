/*
 * Checks the text block directly with literal replies, then drives both commands by their
 * registered names against a fake Tavily server. The server's address reaches the code through an
 * environment variable, so the same request path runs as in the application. Tests inspect the
 * last request the fake received, or script its next answer to provoke a given status or body.
 */
#include "lib/providers/tavily_commands.h"

#include <gtest/gtest.h>

#include "testing/cpp/fake_cloud_peers.h"
#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/reply_checks.h"
#include "testing/cpp/test_app.h"

namespace tavorin::lib::providers {
namespace {

using testing::TestApp;
using testing::fakes::CloudReply;
using testing::fakes::FakeTavilyServer;
using testing::fakes::ScopedEnv;

// Member order matters: the fake must exist before its address goes into the environment, and both
// before the app. Destruction runs in reverse, so the app is gone before the variable is restored
// and the server ends.
struct Tavily {
  FakeTavilyServer fake;
  ScopedEnv base{"TAVORIN_TAVILY_BASE_URL", fake.base_url()};
  TestApp t;

  lib::CommandReply call(const std::string& name, Json args) {
    return testing::call_registered(t.app, name, std::move(args));
  }
  // The default key is the one the fake accepts; "wrong" is answered with 401.
  lib::CommandReply search(const std::string& query, const std::string& key = "tvly-test-key") {
    return call("tavily_search", {{"apiKey", key}, {"query", query}});
  }
  lib::CommandReply validate(const std::string& key = "tvly-test-key") {
    return call("validate_tavily_api_key", {{"apiKey", key}});
  }
};

using testing::error_of;
using testing::value_of;

TEST(TavilyContextBlock, NumbersEveryResult) {
  // Pairs of reply and expected block. The first four hold no usable results and give an empty
  // block. The entry 7 is no object yet still takes number 1, so B becomes [2]; members of the
  // wrong type are treated as absent.
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", ""},
      {R"({"results":[]})", ""},
      {R"({"results":"none"})", ""},
      {R"([1,2])", ""},
      {R"({"results":[{"title":"  Quarterly report  ","content":"Revenue rose."}]})",
       "[1] Quarterly report\nRevenue rose."},
      {R"({"results":[{"url":"https://a.example"}]})", "[1] Untitled\nURL: https://a.example"},
      {R"({"results":[7,{"title":"B","url":" https://b.example ","content":" Body "}]})",
       "[1] Untitled\n\n[2] B\nURL: https://b.example\nBody"},
      {R"({"results":[{"title":"A","content":"x"},{"title":"B","content":"y"}]})", "[1] A\nx\n\n[2] B\ny"},
      {R"({"results":[{"title":5,"url":3,"content":null}]})", "[1] Untitled"},
  };
  for (const auto& [reply, block] : cases) EXPECT_EQ(tavily_context_block(Json::parse(reply)), block) << reply;
}

TEST(TavilySearch, SendsTheTrimmedKeyAndTheQueryAsGivenAndAnswersTheBlock) {
  Tavily t;
  // Both arguments are padded on purpose: the key must lose its blanks and tab, while the query
  // must arrive with its own intact.
  Json answer = value_of(t.search("  rates in May ", "  tvly-test-key\t"));
  EXPECT_EQ(answer, Json({{"contextBlock",
                           "[1] Quarterly report\nURL: https://example.com/q\nRevenue rose.\n\n"
                           "[2] Outlook\nURL: https://example.com/o\nCosts fell."}}));
  auto sent = t.fake.last_request();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->method, "POST");
  EXPECT_EQ(sent->target, "/search");
  EXPECT_EQ(sent->header("authorization"), "Bearer tvly-test-key");
  EXPECT_EQ(sent->header("content-type"), "application/json");
  EXPECT_EQ(Json::parse(sent->body),
            Json({{"query", "  rates in May "}, {"max_results", 5}, {"search_depth", "basic"}}));
}

TEST(TavilySearch, FailuresAreTheirSentences) {
  Tavily t;
  EXPECT_EQ(error_of(t.search("q", "wrong")), "Tavily search failed with status: 401 Unauthorized");
  t.fake.script("POST /search", CloudReply{500, {"{}"}});
  EXPECT_EQ(error_of(t.search("q")), "Tavily search failed with status: 500 Internal Server Error");
  // A 200 with a body that is not JSON gets past the status check and fails in the parser.
  t.fake.script("POST /search", CloudReply{200, {"not json"}});
  // rfind with position 0 tests for a prefix, since the rest of the sentence is the parser's own
  // wording.
  EXPECT_EQ(error_of(t.search("q")).rfind("Could not read Tavily response: ", 0), 0u);
  // The line feed sits inside the key, so trimming leaves it and the control character check has
  // to refuse it; otherwise the rest would stand as a header line of its own.
  EXPECT_EQ(error_of(t.search("q", "tvly\nX-Evil: 1")),
            "Could not build Tavily authorization header: the key holds a control character");
  // Overrides the fixture's address until the end of the test, so it has to follow the cases that
  // need the fake. Nothing is expected to listen on port 1.
  ScopedEnv dead("TAVORIN_TAVILY_BASE_URL", "http://127.0.0.1:1");
  EXPECT_EQ(error_of(t.search("q")).rfind("Could not reach Tavily API: ", 0), 0u);
}

TEST(TavilyValidation, AnswersByStatus) {
  Tavily t;
  EXPECT_EQ(value_of(t.validate()), Json({{"isValid", true}}));
  EXPECT_EQ(Json::parse(t.fake.last_request()->body),
            Json({{"query", "ping"}, {"max_results", 1}, {"search_depth", "basic"}}));
  EXPECT_EQ(value_of(t.validate(" tvly-test-key ")), Json({{"isValid", true}}));
  // The same 401 that makes a search fail is a regular answer here.
  EXPECT_EQ(value_of(t.validate("wrong")), Json({{"isValid", false}}));
  t.fake.script("POST /search", CloudReply{403, {"{}"}});
  EXPECT_EQ(value_of(t.validate()), Json({{"isValid", false}}));
  // A rate limit does not show whether the key is good, so the command must report an error and
  // not isValid false.
  t.fake.script("POST /search", CloudReply{429, {"{}"}});
  EXPECT_EQ(error_of(t.validate()), "Tavily validation failed with status: 429 Too Many Requests");
}

}  // namespace
}  // namespace tavorin::lib::providers
