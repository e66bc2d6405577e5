/*
 * Runs the three commands by name through a test app against a fake HTTP server on loopback, then
 * compares the reply, the requests the server recorded and the messages the page's channel
 * received. A path has to be scripted before the call that uses it; an unscripted path gets the
 * fake's default reply, which several tests rely on. Tests that need shorter time limits than the
 * commands use build the client themselves and call its stream directly. The last tests exercise
 * the line splitter and the status phrases with no server at all.
 */
#include "ollama/ollama_commands.h"

#include <gtest/gtest.h>

#include "ollama/endpoint_guard.h"
#include "ollama/ollama_http.h"
#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/test_app.h"

namespace tavorin::ollama {
namespace {

using tavorin::testing::invoke;
using tavorin::testing::TestApp;
using tavorin::testing::fakes::FakeOllamaServer;
using tavorin::testing::fakes::ScopedEnv;
using tavorin::testing::fakes::ScriptedReply;

// A loopback port nothing listens on.
constexpr const char* kDeadBase = "http://127.0.0.1:1";

// A missing command is recorded as a failure, and a failed reply stands in for it, so the test
// goes on without reading an empty optional.
lib::CommandReply call(TestApp& t, const std::string& name, Json args) {
  auto reply = invoke(t.app, name, std::move(args));
  EXPECT_TRUE(reply.has_value()) << name << " is not registered";
  return reply.value_or(lib::CommandReply{false, "unregistered"});
}

// An error reply carries a plain sentence rather than JSON, so it is reported and null is returned
// instead of being parsed. Some tests ignore the value and call this just to check for success.
Json value_of(const lib::CommandReply& reply) {
  EXPECT_TRUE(reply.ok) << reply.body;
  return reply.ok ? Json::parse(reply.body) : Json();
}

// The pieces are separate writes with a pause of `gap` between them, which lets a test decide
// where a line or a character is cut in two.
ScriptedReply reply_of(int status, std::vector<std::string> pieces, std::chrono::milliseconds gap = {}) {
  ScriptedReply r;
  r.status = status;
  r.pieces = std::move(pieces);
  r.gap = gap;
  return r;
}

TEST(OllamaModelList, MapsEntriesAndSkipsBlankNames) {
  FakeOllamaServer fake;
  // Eight entries go in and six come out: the blank name and the numeric name are dropped. A size
  // survives only as a non-negative integer, up to 18446744073709551615, the largest unsigned
  // 64-bit value. 1e3 is a whole number but is written as a floating-point one, so it becomes null
  // like -1, 1.5 and "12". A bad size or date costs the entry that field, not its place in the
  // list.
  fake.script("/api/tags", reply_of(200, {R"({"models":[
      {"name":"  llama3:8b ","size":4661224676,"modified_at":"2024-05-01T10:00:00Z"},
      {"name":"   ","size":1},
      {"name":7},
      {"name":"neg","size":-1,"modified_at":5},
      {"name":"frac","size":1.5},
      {"name":"exp","size":1e3},
      {"name":"text","size":"12"},
      {"name":"big","size":18446744073709551615}]})"}));
  TestApp t;
  // The base ends in a slash here, yet the recorded path below must be "/api/tags" and not
  // "//api/tags".
  Json models = value_of(call(t, "list_ollama_models", {{"baseUrl", fake.base_url() + "/"}}));
  Json expected = Json::parse(R"([
      {"name":"llama3:8b","size":4661224676,"modifiedAt":"2024-05-01T10:00:00Z"},
      {"name":"neg","size":null,"modifiedAt":null},
      {"name":"frac","size":null,"modifiedAt":null},
      {"name":"exp","size":null,"modifiedAt":null},
      {"name":"text","size":null,"modifiedAt":null},
      {"name":"big","size":18446744073709551615,"modifiedAt":null}])");
  EXPECT_EQ(models, expected);
  // Asserted rather than expected, because the next lines index the first request.
  ASSERT_EQ(fake.requests().size(), 1u);
  EXPECT_EQ(fake.requests()[0].method, "GET");
  EXPECT_EQ(fake.requests()[0].path, "/api/tags");
}

TEST(OllamaModelList, AnswersTheFailureSentences) {
  FakeOllamaServer fake;
  TestApp t;
  fake.script("/api/tags", reply_of(200, {R"({"other":[]})"}));
  EXPECT_EQ(value_of(call(t, "list_ollama_models", {{"baseUrl", fake.base_url()}})), Json::array());

  fake.script("/api/tags", reply_of(404, {"{}"}));
  auto reply = call(t, "list_ollama_models", {{"baseUrl", fake.base_url()}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, "Could not load Ollama models (HTTP 404 Not Found). Make sure Ollama is running locally.");

  // 599 has no registered reason phrase, so the sentence must carry the placeholder instead of
  // ending after the number.
  fake.script("/api/tags", reply_of(599, {"{}"}));
  EXPECT_EQ(call(t, "list_ollama_models", {{"baseUrl", fake.base_url()}}).body,
            "Could not load Ollama models (HTTP 599 <unknown status code>). Make sure Ollama is running locally.");

  fake.script("/api/tags", reply_of(200, {"not json"}));
  reply = call(t, "list_ollama_models", {{"baseUrl", fake.base_url()}});
  EXPECT_FALSE(reply.ok);
  // `rfind(prefix, 0) == 0` is a starts-with test. The rest of the sentence is the parser's own
  // wording, which the test leaves open.
  EXPECT_EQ(reply.body.rfind("Could not parse Ollama model list: ", 0), 0u) << reply.body;

  reply = call(t, "list_ollama_models", {{"baseUrl", kDeadBase}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body.rfind(std::string("Could not reach Ollama at ") + kDeadBase + ": ", 0), 0u) << reply.body;
}

TEST(OllamaProxyGuard, RefusedBasesNeverReachTheServer) {
  FakeOllamaServer fake;
  TestApp t;
  std::string port = std::to_string(fake.port());
  const std::string tricks[] = {
      "http://127.0.0.1:" + port + "@evil.example",
      "http://127.0.0.1:" + port + "\\@evil.example",
      "http://127.0.0.1%2f:" + port + "@evil.example",
      "https://127.0.0.1:" + port,
      "127.0.0.1:" + port,
      "localhost:" + port,
  };
  // Six bases times three commands makes 18 calls, so a command that skipped the guard would show
  // up here.
  for (const auto& base : tricks) {
    EXPECT_FALSE(call(t, "list_ollama_models", {{"baseUrl", base}}).ok) << base;
    EXPECT_FALSE(call(t, "request_ollama_json", {{"baseUrl", base}, {"path", "/api/tags"}, {"method", "GET"}}).ok);
    EXPECT_FALSE(
        call(t, "stream_ollama_chat", {{"baseUrl", base}, {"body", Json::object()}, {"onEvent", "__CHANNEL__:1"}}).ok);
  }
  // Checked after the whole loop: one request from any of the calls would fail it. The channel
  // must be empty too, since a guard failure is answered only in the reply.
  EXPECT_TRUE(fake.requests().empty());
  EXPECT_TRUE(t.host.channel_messages().empty());

  // User information before a loopback host is harmless: the request goes there.
  EXPECT_TRUE(call(t, "list_ollama_models", {{"baseUrl", "http://someone@127.0.0.1:" + port}}).ok);
  // Exactly one request in total, so this also shows that the server counts requests and that the
  // empty list above meant something.
  EXPECT_EQ(fake.requests().size(), 1u);
}

TEST(OllamaProxyGuard, ProxyVariablesDoNotDivertLoopbackCalls) {
  FakeOllamaServer fake;
  // The proxy address is a port nothing listens on, so a diverted call fails instead of passing
  // unnoticed. The no_proxy variables are removed because an exemption already set on the machine
  // would let the test pass by itself.
  ScopedEnv a("http_proxy", "http://127.0.0.1:1"), b("HTTP_PROXY", "http://127.0.0.1:1"),
      c("ALL_PROXY", "http://127.0.0.1:1"), d("no_proxy", std::nullopt), e("NO_PROXY", std::nullopt);
  TestApp t;
  // The one entry comes from the fake's default model list.
  EXPECT_EQ(value_of(call(t, "list_ollama_models", {{"baseUrl", fake.base_url()}})).size(), 1u);
  // localhost is pinned to the loopback address, not looked up.
  std::string localhost = "http://localhost:" + std::to_string(fake.port());
  EXPECT_TRUE(call(t, "request_ollama_json", {{"baseUrl", localhost}, {"path", "/api/tags"}, {"method", "GET"}}).ok);
  EXPECT_EQ(fake.requests().size(), 2u);
}

TEST(OllamaJsonRequest, SendsTheMethodAndBodyUnchanged) {
  FakeOllamaServer fake;
  TestApp t;
  // "z" stands before "a" on purpose: the sent text is compared byte for byte below, so sorting
  // the keys on the way would fail the test.
  Json body = Json::parse(R"({"model":"m","input":["a","b"],"z":1,"a":2})");
  // The spaces around path and method and the lower-case "post" must be gone by the time the
  // server sees "/api/embed" and "POST".
  Json answer =
      value_of(call(t, "request_ollama_json",
                    {{"baseUrl", fake.base_url()}, {"path", " /api/embed "}, {"method", " post "}, {"body", body}}));
  EXPECT_EQ(answer, Json::parse(R"({"embeddings":[[0.5,0.25]]})"));

  // A null body counts as no body: the second recorded request has neither content nor a content
  // type.
  value_of(call(t, "request_ollama_json",
                {{"baseUrl", fake.base_url()}, {"path", "/api/tags"}, {"method", "get"}, {"body", nullptr}}));
  // A GET that is given a body still sends it, with the same bytes and content type as the POST.
  value_of(call(t, "request_ollama_json",
                {{"baseUrl", fake.base_url()}, {"path", "/api/embed"}, {"method", "GET"}, {"body", body}}));

  auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/api/embed");
  EXPECT_EQ(seen[0].content_type, "application/json");
  EXPECT_EQ(seen[0].body, R"({"model":"m","input":["a","b"],"z":1,"a":2})");
  EXPECT_EQ(seen[1].method, "GET");
  EXPECT_EQ(seen[1].content_type, std::nullopt);
  EXPECT_EQ(seen[1].body, "");
  EXPECT_EQ(seen[2].method, "GET");
  EXPECT_EQ(seen[2].content_type, "application/json");
  EXPECT_EQ(seen[2].body, seen[0].body);
}

TEST(OllamaJsonRequest, APostWithoutABodySendsNoContentType) {
  // libcurl used to add a form content type to the empty POST.
  FakeOllamaServer fake;
  TestApp t;
  value_of(call(t, "request_ollama_json", {{"baseUrl", fake.base_url()}, {"path", "/api/embed"}, {"method", "POST"}}));
  auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  // nullopt means the header was absent, which is different from a header with an empty value.
  EXPECT_EQ(seen[0].content_type, std::nullopt);
  EXPECT_EQ(seen[0].body, "");
}

TEST(OllamaJsonRequest, ARepliesOverTheCapAnswerASentence) {
  // A one-shot reply used to be read whole, however large.
  FakeOllamaServer fake;
  TestApp t;
  // One byte past the cap is the smallest reply that must be refused. Blanks alone are not JSON,
  // so a reply that was read after all would give a parse sentence instead of the expected one.
  std::string huge(static_cast<size_t>(kMaxReplyBytes) + 1, ' ');
  fake.script("/api/embed", reply_of(200, {huge}));
  fake.script("/api/tags", reply_of(200, {huge}));
  auto reply =
      call(t, "request_ollama_json", {{"baseUrl", fake.base_url()}, {"path", "/api/embed"}, {"method", "POST"}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, "Ollama's reply is larger than 64 MiB, so it was not read.");
  // The cap sits in the client's one-shot send, which both commands use, so the sentence is the
  // same and has no model-list wording.
  auto models = call(t, "list_ollama_models", {{"baseUrl", fake.base_url()}});
  EXPECT_FALSE(models.ok);
  EXPECT_EQ(models.body, "Ollama's reply is larger than 64 MiB, so it was not read.");
}

TEST(OllamaJsonRequest, AnswersTheFirstFailureInOrder) {
  FakeOllamaServer fake;
  TestApp t;
  auto request = [&](const std::string& base, const std::string& path, const std::string& method) {
    return call(t, "request_ollama_json", {{"baseUrl", base}, {"path", path}, {"method", method}});
  };
  // Each of the first four calls mends the earliest fault of the one before: base, then path
  // prefix, then the ".." segment, until the method alone is wrong. The answer therefore shows
  // which check runs first. Reordering the checks in the command changes these sentences.
  EXPECT_EQ(request("http://10.0.0.1", "api/x", "PUT").body, kBaseUrlNotLocal);
  EXPECT_EQ(request(fake.base_url(), "api/x", "PUT").body, kApiPathPrefixRequired);
  EXPECT_EQ(request(fake.base_url(), "/api/../pull", "PUT").body, kApiPathNotAllowed);
  EXPECT_EQ(request(fake.base_url(), "/api/tags", "PUT").body, kMethodNotAllowed);
  EXPECT_EQ(request(fake.base_url(), "/api/tags", "DELETE").body, kMethodNotAllowed);
  // Every call so far was refused before anything was sent.
  EXPECT_TRUE(fake.requests().empty());

  // The body "{}" is valid JSON, so the status alone must cause the failure.
  fake.script("/api/show", reply_of(500, {"{}"}));
  EXPECT_EQ(request(fake.base_url(), "/api/show", "POST").body,
            "Ollama request failed (HTTP 500 Internal Server Error).");
  // A good status with JSON that breaks off after `{"a":` reaches the last check, the parse.
  fake.script("/api/show", reply_of(200, {"{\"a\":"}));
  auto reply = request(fake.base_url(), "/api/show", "POST");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body.rfind("Could not parse Ollama response: ", 0), 0u) << reply.body;
}

// One scripted reply and the lines it must produce. A reply without pieces stands for the fake's
// default stream, except in the case named "empty body".
struct StreamCase {
  const char* name;
  ScriptedReply reply;
  std::vector<std::string> chunks;
};

TEST(OllamaChatStream, ForwardsEachNonBlankLineThenComplete) {
  using std::chrono::milliseconds;
  // The CR LF case holds two blank lines that must give no chunk, and spaces around the second
  // object that must be trimmed. The unterminated case ends without a line feed, so its last line
  // comes from what is left when the body ends. In the split case the bytes C3 and A9 of one
  // character arrive in different writes; decoding piece by piece would spoil both. The lone byte
  // FF becomes U+FFFD, the bytes EF BF BD.
  const StreamCase cases[] = {
      {"default stream",
       ScriptedReply{},
       {"{\"message\":{\"content\":\"Hel\"},\"done\":false}", "{\"message\":{\"content\":\"lo\"},\"done\":false}",
        "{\"done\":true,\"eval_count\":2}"}},
      {"CR LF and blank lines", reply_of(200, {"{\"a\":1}\r\n\r\n\n  {\"b\":2}  \r\n"}), {"{\"a\":1}", "{\"b\":2}"}},
      {"unterminated last line",
       reply_of(200, {"{\"a\":1}\n{\"b\"", ":2}"}, milliseconds(50)),
       {"{\"a\":1}", "{\"b\":2}"}},
      {"character split across writes",
       reply_of(200, {"{\"t\":\"caf\xC3", "\xA9\"}\n"}, milliseconds(100)),
       {"{\"t\":\"caf\xC3\xA9\"}"}},
      {"invalid bytes", reply_of(200, {"{\"t\":\"\xFF\"}\n"}), {"{\"t\":\"\xEF\xBF\xBD\"}"}},
      {"empty body", reply_of(200, {}), {}},
  };
  for (const auto& c : cases) {
    // A new server and app for each case, so requests and messages do not add up across cases.
    FakeOllamaServer fake;
    // Both the default stream and the empty body have no pieces, so the name tells them apart.
    // Renaming the "empty body" case would give it the default stream.
    if (!c.reply.pieces.empty() || std::string(c.name) == "empty body") fake.script("/api/chat", c.reply);
    TestApp t;
    Json body = Json::parse(R"({"model":"m","stream":true,"messages":[{"role":"user","content":"hi"}]})");
    auto reply =
        call(t, "stream_ollama_chat", {{"baseUrl", fake.base_url()}, {"body", body}, {"onEvent", "__CHANNEL__:7"}});
    EXPECT_TRUE(reply.ok) << c.name << ": " << reply.body;
    EXPECT_EQ(reply.body, "null") << c.name;
    std::vector<Json> expected;
    for (const auto& line : c.chunks) expected.push_back(Json{{"type", "chunk"}, {"line", line}});
    expected.push_back(Json{{"type", "complete"}});
    // The whole list is compared, which fixes the order and also that "complete" comes once, at
    // the end, even after an empty body.
    EXPECT_EQ(t.host.channel_messages(), expected) << c.name;
    ASSERT_EQ(fake.requests().size(), 1u) << c.name;
    EXPECT_EQ(fake.requests()[0].path, "/api/chat");
    EXPECT_EQ(fake.requests()[0].content_type, "application/json");
    EXPECT_EQ(fake.requests()[0].body, dump_json(body));
  }
}

TEST(OllamaChatStream, AFailingStatusSendsOneErrorMessage) {
  FakeOllamaServer fake;
  // The error body is itself a non-blank line, so it would show up as a chunk if lines were
  // forwarded before the status was checked.
  fake.script("/api/chat", reply_of(500, {"{\"error\":\"boom\"}\n"}));
  TestApp t;
  auto reply = call(t, "stream_ollama_chat",
                    {{"baseUrl", fake.base_url()}, {"body", Json::object()}, {"onEvent", "__CHANNEL__:1"}});
  const std::string sentence = "Ollama did not return a response (HTTP 500 Internal Server Error).";
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, sentence);
  EXPECT_EQ(t.host.channel_messages(), std::vector<Json>{Json({{"type", "error"}, {"message", sentence}})});
}

TEST(OllamaChatStream, AnUnreachableServerSendsNothing) {
  TestApp t;
  auto reply =
      call(t, "stream_ollama_chat", {{"baseUrl", kDeadBase}, {"body", Json::object()}, {"onEvent", "__CHANNEL__:1"}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body.rfind(std::string("Could not reach Ollama at ") + kDeadBase + ": ", 0), 0u) << reply.body;
  // Unlike a failing status, a failed connection leaves the channel untouched; the reply alone
  // carries the sentence.
  EXPECT_TRUE(t.host.channel_messages().empty());
}

TEST(OllamaChatStream, StopsReadingOnceThePageIsGone) {
  FakeOllamaServer fake;
  // A long stream: the command must stop after the first refused message
  // instead of reading on to the end.
  ScriptedReply long_stream =
      reply_of(200, {"{\"n\":1}\n", "{\"n\":2}\n", "{\"n\":3}\n"}, std::chrono::milliseconds(50));
  // The server holds the connection open after the last piece, so a command that read on would
  // wait for it.
  long_stream.stall = std::chrono::seconds(30);
  fake.script("/api/chat", long_stream);
  TestApp t;
  // Closed before the call, so the very first send is refused.
  t.host.channel_open = false;
  auto reply = call(t, "stream_ollama_chat",
                    {{"baseUrl", fake.base_url()}, {"body", Json::object()}, {"onEvent", "__CHANNEL__:1"}});
  EXPECT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(reply.body, "null");
  EXPECT_EQ(t.host.channel_messages(), std::vector<Json>{Json({{"type", "chunk"}, {"line", "{\"n\":1}"}})});
}

TEST(OllamaChatStream, ABodyThatBreaksOffEndsWithAnErrorMessage) {
  FakeOllamaServer fake;
  ScriptedReply stalled = reply_of(200, {"{\"n\":1}\n"});
  // The stall of 30 seconds is far longer than the one-second silence limit below, so the limit
  // ends the read. The command's own limit of 120 seconds would outlast the stall, which is why
  // the test goes to the client directly.
  stalled.stall = std::chrono::seconds(30);
  fake.script("/api/chat", stalled);
  auto base = normalize_ollama_base_url(fake.base_url());
  ASSERT_TRUE(base.ok());
  // The same client as the command's, with a one-second silence limit.
  auto client = build_ollama_client(OllamaClientLimits{std::chrono::milliseconds(0), std::chrono::seconds(1)});
  ASSERT_TRUE(client.ok());
  std::string received;
  StreamOutcome outcome = client->stream(*base, "/api/chat", "{}", [&](std::string_view piece) {
    received.append(piece);
    return true;
  });
  // A read failure and not "unreachable", because the status and one piece had already arrived.
  EXPECT_EQ(outcome.kind, StreamOutcome::Kind::kReadFailed) << outcome.error;
  EXPECT_FALSE(outcome.error.empty());
  // What came before the break has been handed over and is not taken back.
  EXPECT_EQ(received, "{\"n\":1}\n");
  EXPECT_EQ(stream_read_message(outcome.error), "Could not read Ollama stream: " + outcome.error);
}

TEST(OllamaChatStream, ASlowButSteadyReplyIsNotCutOff) {
  FakeOllamaServer fake;
  // Three seconds in all, never silent for one: a total limit of one second
  // would end it, the silence limit must not.
  std::vector<std::string> pieces;
  for (int i = 0; i < 6; ++i) pieces.push_back("{\"n\":" + std::to_string(i) + "}\n");
  fake.script("/api/chat", reply_of(200, pieces, std::chrono::milliseconds(500)));
  auto base = normalize_ollama_base_url(fake.base_url());
  ASSERT_TRUE(base.ok());
  // Zero for the total means no total limit, so silence is the only thing that could end this
  // reply. The pause of 500 ms is half of what is allowed.
  auto client = build_ollama_client(OllamaClientLimits{std::chrono::milliseconds(0), std::chrono::seconds(1)});
  ASSERT_TRUE(client.ok());
  LineSplitter splitter;
  int lines = 0;
  StreamOutcome outcome = client->stream(*base, "/api/chat", "{}", [&](std::string_view piece) {
    // The splitter's answer is passed on as the client's "go on" flag, the way a line callback can
    // stop the transfer. The comma expression counts the line and then yields true.
    return splitter.feed(piece, [&](const std::string&) { return ++lines, true; });
  });
  EXPECT_EQ(outcome.kind, StreamOutcome::Kind::kFinished) << outcome.error;
  EXPECT_EQ(lines, 6);
}

TEST(OllamaChatStream, ALineOverTheCapEndsTheStreamWithASentence) {
  // A stream without a line feed used to grow its buffer without bound.
  FakeOllamaServer fake;
  TestApp t;
  // Each half is one byte more than half the cap: alone it fits, but the two together are too
  // long. The length must therefore be counted across pieces and not per piece.
  std::string half(kMaxStreamLineBytes / 2 + 1, 'x');
  fake.script("/api/chat", reply_of(200, {"{\"n\":1}\n", half, half}));
  auto reply = call(t, "stream_ollama_chat",
                    {{"baseUrl", fake.base_url()}, {"body", Json::object()}, {"onEvent", "__CHANNEL__:1"}});
  std::string message = "Could not read Ollama stream: a line of the reply is longer than 16 MiB";
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, message);
  // The line before the long one is still delivered, and then a single error with the same
  // sentence as the reply. No "complete" follows.
  EXPECT_EQ(t.host.channel_messages(), (std::vector<Json>{Json({{"type", "chunk"}, {"line", "{\"n\":1}"}}),
                                                          Json({{"type", "error"}, {"message", message}})}));
}

TEST(OllamaChatStream, KeepsTheSilenceLimitAndHasATotalOne) {
  // A streamed chat used to have no total limit at all.
  EXPECT_EQ(kStreamLimits.silence, std::chrono::seconds(120));
  // Both values are promised to callers in the header, and waiting them out in a test is
  // impractical, so the constants are checked instead.
  EXPECT_EQ(kStreamLimits.total, std::chrono::minutes(30));
}

TEST(OllamaLineSplitter, KeepsSplitCharactersAndStopsWhenAsked) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  auto keep = [&](const std::string& line) { return lines.push_back(line), true; };
  // E2 82 are the first two of the three bytes of the euro sign. No line feed has come yet, so
  // nothing is handed over and the bytes wait for the next piece.
  EXPECT_TRUE(splitter.feed("a\xE2\x82", keep));
  // AC completes the character and the first line. The empty line is dropped, " b " loses its
  // spaces, and "c" stays behind because no line feed follows it.
  EXPECT_TRUE(splitter.feed("\xAC\r\n\n b \nc", keep));
  EXPECT_EQ(lines, (std::vector<std::string>{"a\xE2\x82\xAC", "b"}));
  EXPECT_EQ(splitter.take_rest(), "c");

  LineSplitter stopping;
  int seen = 0;
  EXPECT_FALSE(stopping.feed("1\n2\n3\n", [&](const std::string&) { return ++seen < 1; }));
  EXPECT_EQ(seen, 1);
}

TEST(OllamaStatusPhrase, NamesKnownCodesAndMarksUnknownOnes) {
  EXPECT_EQ(status_with_reason(404), "404 Not Found");
  EXPECT_EQ(status_with_reason(429), "429 Too Many Requests");
  // An unknown code gives a fixed marker, not an empty phrase; the HTTP sentences of the commands
  // are built on this form.
  EXPECT_EQ(status_with_reason(599), "599 <unknown status code>");
}

}  // namespace
}  // namespace tavorin::ollama
