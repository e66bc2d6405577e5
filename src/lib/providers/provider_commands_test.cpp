/*
 * Runs the registered commands in a test app against a fake provider server, then checks both the
 * JSON or error the page would get and the request the server recorded. The fake's address reaches
 * the code through environment variables, which must be set before the app is used. Several tests
 * script a reply for one method and path first, and others check that a refusal left the server
 * with no request at all. One test calls the text shortening directly.
 */
#include "lib/providers/provider_commands.h"

#include <gtest/gtest.h>

#include "lib/providers/provider_requests.h"
#include "testing/cpp/fake_cloud_peers.h"
#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/reply_checks.h"
#include "testing/cpp/test_app.h"

namespace tavorin::lib::providers {
namespace {

using testing::TestApp;
using testing::fakes::CloudReply;
using testing::fakes::FakeProviderServer;
using testing::fakes::ScopedEnv;

// The fake accepts this key and refuses others such as "wrong", so a test picks success or refusal
// by the key it passes.
constexpr const char* kKey = "test-key-123";

// Every provider pointed at one fake.
struct Providers {
  // Declared first because the variables below take its address while they are being constructed.
  // Members are destroyed in reverse order, so the server also outlives the app and the variables
  // that point to it.
  FakeProviderServer fake;
  ScopedEnv openai{"TAVORIN_OPENAI_BASE_URL", fake.base_url()};
  ScopedEnv anthropic{"TAVORIN_ANTHROPIC_BASE_URL", fake.base_url()};
  ScopedEnv gemini{"TAVORIN_GEMINI_BASE_URL", fake.base_url()};
  ScopedEnv perplexity{"TAVORIN_PERPLEXITY_BASE_URL", fake.base_url()};
  // Last, so that the app is created with all four addresses already in place.
  TestApp t;

  lib::CommandReply call(const std::string& name, Json args) {
    return testing::call_registered(t.app, name, std::move(args));
  }
  // The model is Json and not a string so that a test can pass nullptr; it arrives as a JSON null,
  // which the command reads as no model given.
  lib::CommandReply chat(const std::string& provider, Json model, Json body, const std::string& key = kKey) {
    return call("request_provider_chat_completion",
                {{"provider", provider}, {"model", model}, {"apiKey", key}, {"body", body}});
  }
  lib::CommandReply validate(const std::string& provider, const std::string& key = kKey) {
    return call("validate_provider_api_key", {{"provider", provider}, {"apiKey", key}});
  }
};

using testing::error_of;
using testing::value_of;

TEST(ProviderChat, EachProviderGetsItsEndpointHeadersAndBodyAndTheReplyUnchanged) {
  struct Case {
    const char* provider;
    Json model;
    const char* target;
    const char* key_header;
    const char* key_value;
    const char* reply_marker;
  };
  const Case cases[] = {
      {"openai", nullptr, "/v1/responses", "authorization", "Bearer test-key-123", "The plan holds."},
      {"anthropic", nullptr, "/v1/messages", "x-api-key", "test-key-123", "Ship on Friday."},
      {"gemini", "Gemini 2.5 Flash", "/v1beta/models/gemini-2.5-flash:generateContent", "x-goog-api-key",
       "test-key-123", "Go ahead."},
      {"perplexity", nullptr, "/v1/sonar", "authorization", "Bearer test-key-123", "Rates rose in May."},
  };
  Providers p;
  // The body names a model of its own to show that it is left alone: OpenAI and Anthropic ignore
  // the model argument, Gemini puts it in the path, and Perplexity gets none in this table.
  const Json body = {{"model", "front-end-model"}, {"input", "hi"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.provider);
    Json reply = value_of(p.chat(c.provider, c.model, body));
    // The marker is a phrase from the fake's canned reply for that endpoint, so finding it shows
    // that the right provider's answer came back.
    EXPECT_NE(reply.dump().find(c.reply_marker), std::string::npos);
    auto sent = p.fake.last_request();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "POST");
    EXPECT_EQ(sent->target, c.target);
    EXPECT_EQ(sent->header(c.key_header), c.key_value);
    EXPECT_EQ(sent->header("content-type"), "application/json");
    EXPECT_EQ(Json::parse(sent->body), body);
    // No key anywhere but its own header.
    EXPECT_EQ(sent->target.find(kKey), std::string::npos);
  }
  // Index 1 is the second row of the table, one request being sent per row. Reordering the rows
  // means changing this index.
  auto anthropic = p.fake.requests()[1];
  EXPECT_EQ(anthropic.header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(anthropic.header("anthropic-dangerous-direct-browser-access"), "true");
  EXPECT_FALSE(anthropic.header("authorization"));
}

TEST(ProviderChat, RefusesUnknownProvidersAndAGeminiCallWithoutModelBeforeAnyRequest) {
  Providers p;
  // Ids are matched exactly, so a capital letter or a trailing space is enough to be refused.
  for (const char* id : {"OpenAI", "ollama", "", "openai "})
    EXPECT_EQ(error_of(p.chat(id, nullptr, Json::object())), "Unsupported provider.") << id;
  EXPECT_EQ(error_of(p.chat("gemini", nullptr, Json::object())), "Gemini model is required.");
  EXPECT_EQ(error_of(p.validate("Gemini")), "Unsupported provider.");
  // Checked last, so it covers all the refusals above: they end before a client exists.
  EXPECT_TRUE(p.fake.requests().empty());
}

TEST(ProviderChat, GeminiModelIsOnePercentEncodedPathSegment) {
  Providers p;
  // The first two rows are names from the model table. "gemini 2.5 pro" differs in case, so it is
  // not found there and goes out as typed with its spaces as %20. In the last row the slashes,
  // "?", "=" and "#" are escaped, which leaves a single segment and no query or fragment.
  const std::pair<const char*, const char*> cases[] = {
      {"Gemini 2.5 Pro", "/v1beta/models/gemini-2.5-pro:generateContent"},
      {"Gemini 2.5 Flash-Lite", "/v1beta/models/gemini-2.5-flash-lite:generateContent"},
      {"gemini 2.5 pro", "/v1beta/models/gemini%202.5%20pro:generateContent"},
      // libcurl writes the escapes in lower-case hex, which means the same.
      {"x/../../v1/other?alt=1#f", "/v1beta/models/x%2f..%2f..%2fv1%2fother%3falt%3d1%23f:generateContent"},
  };
  for (const auto& [model, target] : cases) {
    (void)p.chat("gemini", model, Json::object());
    // The command's reply is dropped above since the path is all that matters here, so this makes
    // sure a request went out before it is read.
    ASSERT_TRUE(p.fake.last_request());
    EXPECT_EQ(p.fake.last_request()->target, target) << model;
  }
}

TEST(ProviderChat, PerplexityModelReplacesTheBodysModel) {
  Providers p;
  struct Case {
    Json model;
    Json body;
    Json sent;
  };
  // The rows cover a listed name replacing the body's model, a name added where the body has none,
  // an unlisted name passed through, and a null body turned into an object. In the last two, an
  // empty or null model leaves the body as it was.
  const Case cases[] = {
      {"Sonar Pro",
       {{"model", "sonar"}, {"messages", Json::array()}},
       {{"model", "sonar-pro"}, {"messages", Json::array()}}},
      {"Sonar Deep Research", {{"messages", 1}}, {{"messages", 1}, {"model", "sonar-deep-research"}}},
      {"custom-model", {{"model", "x"}}, {{"model", "custom-model"}}},
      {"Sonar", nullptr, {{"model", "sonar"}}},
      {"", {{"model", "kept"}}, {{"model", "kept"}}},
      {nullptr, {{"model", "kept"}}, {{"model", "kept"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model.dump());
    value_of(p.chat("perplexity", c.model, c.body));
    EXPECT_EQ(Json::parse(p.fake.last_request()->body), c.sent);
  }
  // An array has no place for a "model" member, so the call is refused instead of being sent
  // without the chosen model.
  EXPECT_EQ(error_of(p.chat("perplexity", "Sonar", Json::array())), "Could not build Perplexity request body.");
}

TEST(ProviderChat, FailingStatusesQuoteTheShortenedProviderTextWithoutTheKey) {
  Providers p;
  // A scripted reply takes the place of the fake's usual answer for that method and path.
  p.fake.script("POST /v1/responses", CloudReply{429, {R"({"error":{"message":"Rate limit reached"}})"}});
  EXPECT_EQ(
      error_of(p.chat("openai", nullptr, Json::object())),
      R"(Provider chat request failed with status 429 Too Many Requests: {"error":{"message":"Rate limit reached"}})");

  p.fake.script("POST /v1/messages", CloudReply{500, {"boom"}});
  EXPECT_EQ(error_of(p.chat("anthropic", nullptr, Json::object())),
            "Provider chat request failed with status 500 Internal Server Error: boom");

  // 599 has no standard reason phrase, and the empty body leaves the message ending in a colon and
  // a space.
  p.fake.script("POST /v1/sonar", CloudReply{599, {""}});
  EXPECT_EQ(error_of(p.chat("perplexity", nullptr, Json::object())),
            "Provider chat request failed with status 599 <unknown status code>: ");

  // A reply that echoes the key, and one far too long to show.
  p.fake.script("POST /v1/responses", CloudReply{401, {std::string("Incorrect API key provided: ") + kKey}});
  EXPECT_EQ(error_of(p.chat("openai", nullptr, Json::object())),
            "Provider chat request failed with status 401 Unauthorized: Incorrect API key provided: ***");
  p.fake.script("POST /v1/responses", CloudReply{502, {std::string(100000, 'x')}});
  std::string long_error = error_of(p.chat("openai", nullptr, Json::object()));
  // The text is cut to 2000 bytes, the ellipsis adds 3 and the sentence before it about 60, so
  // 2200 leaves some room without letting the 100000 bytes through.
  EXPECT_LT(long_error.size(), 2200u);
  // The ellipsis is three bytes in UTF-8, hence the 3.
  EXPECT_EQ(long_error.substr(long_error.size() - 3), "…");
}

TEST(ProviderChat, AWrongKeyComesBackAsTheProvidersOwnRefusal) {
  Providers p;
  // The JSON quoted here is the fake's own refusal, passed on as text and not parsed.
  EXPECT_EQ(
      error_of(p.chat("openai", nullptr, Json::object(), "wrong")),
      R"(Provider chat request failed with status 401 Unauthorized: {"error":{"message":"Invalid API key.","type":"invalid_request_error"}})");
}

TEST(ProviderChat, ANonJsonSuccessIsAParseFailure) {
  Providers p;
  p.fake.script("POST /v1/responses", CloudReply{200, {"<html>gateway</html>"}});
  // rfind with position 0 tests for a prefix. What follows is the JSON library's wording, which is
  // deliberately not pinned down.
  EXPECT_EQ(error_of(p.chat("openai", nullptr, Json::object())).rfind("Could not parse provider response: ", 0), 0u);
}

TEST(ProviderKeys, ALineBreakInAKeyIsRefusedBeforeAnythingIsSent) {
  Providers p;
  // In a header, the line break would end the key's line and turn the rest into a header of its
  // own.
  const std::string bad = "sk-abc\r\nX-Injected: 1";
  EXPECT_EQ(error_of(p.chat("anthropic", nullptr, Json::object(), bad)), "Could not prepare Anthropic API key header.");
  EXPECT_EQ(error_of(p.validate("anthropic", bad)), "Could not prepare Anthropic API key header.");
  // A lone line feed is refused too. The sentence differs from Anthropic's because the other
  // providers report a bad key in the form of an unreachable API.
  EXPECT_EQ(error_of(p.chat("openai", nullptr, Json::object(), "a\nb")),
            "Could not reach provider API: header Authorization is not allowed");
  // The length is given because a string built from the bare literal would end at the zero byte
  // and hold just "a".
  EXPECT_EQ(error_of(p.validate("perplexity", std::string("a\0b", 3))),
            "Could not reach provider API: header Authorization is not allowed");
  EXPECT_EQ(error_of(p.chat("gemini", "m", Json::object(), "a\rb")),
            "Could not reach provider API: header x-goog-api-key is not allowed");
  EXPECT_TRUE(p.fake.requests().empty());
}

TEST(ProviderKeys, AnUnreachableGeminiNeverShowsTheKey) {
  // Nothing is expected to listen on port 1 of this machine, so the connection fails at once and
  // the client's own cause ends up in the message.
  ScopedEnv dead("TAVORIN_GEMINI_BASE_URL", "http://127.0.0.1:1");
  TestApp t;
  const std::string key = "AIzaSecretKey987";
  // Both commands get the same arguments; the key check does not read the model and the body.
  for (const char* name : {"request_provider_chat_completion", "validate_provider_api_key"}) {
    auto reply = testing::invoke(
        t.app, name, {{"provider", "gemini"}, {"model", "Gemini 2.5 Pro"}, {"apiKey", key}, {"body", Json::object()}});
    ASSERT_TRUE(reply);
    std::string error = error_of(*reply);
    EXPECT_EQ(error.rfind("Could not reach provider API: ", 0), 0u) << error;
    EXPECT_EQ(error.find(key), std::string::npos) << error;
  }
}

// The other tests reach their fake over plain HTTP on this machine; the same scheme with a remote
// host must be refused.
TEST(ProviderKeys, APlainHttpAddressIsOnlyTakenForLoopback) {
  ScopedEnv remote("TAVORIN_OPENAI_BASE_URL", "http://api.example.com");
  ScopedEnv gemini("TAVORIN_GEMINI_BASE_URL", "http://api.example.com");
  TestApp t;
  auto chat = testing::invoke(t.app, "request_provider_chat_completion",
                              {{"provider", "openai"}, {"apiKey", kKey}, {"body", Json::object()}});
  EXPECT_EQ(error_of(*chat), "Could not reach provider API: the address must use HTTPS");
  auto check = testing::invoke(t.app, "validate_provider_api_key", {{"provider", "gemini"}, {"apiKey", kKey}});
  // The cause is the same as above but the sentence is not: a refused address in Gemini's key
  // check is reported as a URL that could not be built.
  EXPECT_EQ(error_of(*check), "Could not build Gemini validation URL: the address must use HTTPS");
}

TEST(ProviderValidation, ChecksEachKeyWithTheCheapestCall) {
  Providers p;
  struct Case {
    const char* provider;
    const char* method;
    const char* target;
  };
  const Case cases[] = {
      {"openai", "GET", "/v1/models"},
      {"anthropic", "GET", "/v1/models"},
      {"gemini", "GET", "/v1beta/models"},
      {"perplexity", "POST", "/v1/sonar"},
  };
  // Each row sends two requests, first with the good key and then with a wrong one. The indexes
  // after the loop depend on this.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.provider);
    EXPECT_EQ(value_of(p.validate(c.provider)), Json({{"isValid", true}}));
    auto sent = p.fake.last_request();
    EXPECT_EQ(sent->method, c.method);
    EXPECT_EQ(sent->target, c.target);
    EXPECT_EQ(value_of(p.validate(c.provider, "wrong-key")), Json({{"isValid", false}}));
  }
  auto requests = p.fake.requests();
  // Request 0 is OpenAI's GET, which has no body and so no content type.
  EXPECT_FALSE(requests[0].header("content-type"));
  // Three providers with two requests each come first, so index 6 is Perplexity's check with the
  // good key. It is a real chat call, held to one token of output.
  EXPECT_EQ(
      Json::parse(requests[6].body),
      Json::parse(
          R"({"model":"sonar-pro","messages":[{"role":"user","content":"ping"}],"max_tokens":1,"stream":false})"));
}

TEST(ProviderValidation, StatusesBeyondAKeyRefusalAreErrors) {
  Providers p;
  // The same 400 is an error for OpenAI here and a refused key for Gemini further down.
  p.fake.script("GET /v1/models", CloudReply{400, {"bad"}});
  EXPECT_EQ(error_of(p.validate("openai")), "openai validation failed with status: 400 Bad Request");
  p.fake.script("GET /v1/models", CloudReply{403, {"forbidden"}});
  EXPECT_EQ(value_of(p.validate("anthropic")), Json({{"isValid", false}}));
  p.fake.script("GET /v1beta/models", CloudReply{400, {"bad"}});
  EXPECT_EQ(value_of(p.validate("gemini")), Json({{"isValid", false}}));
  p.fake.script("POST /v1/sonar", CloudReply{429, {"slow down"}});
  EXPECT_EQ(error_of(p.validate("perplexity")), "perplexity validation failed with status: 429 Too Many Requests");
}

TEST(ProviderChat, ASlowReplyIsWaitedFor) {
  Providers p;
  // Neither of the two pieces is valid JSON alone, so the test passes only if they are joined
  // before parsing. The delay of 1200 ms is far below the ten minutes a chat may take.
  CloudReply slow{200, {R"({"output_text":)", R"("late but whole"})"}, std::chrono::milliseconds(1200)};
  p.fake.script("POST /v1/responses", slow);
  EXPECT_EQ(value_of(p.chat("openai", nullptr, Json::object())), Json({{"output_text", "late but whole"}}));
}

TEST(ProviderText, ShortenedReplyTextMasksTheKeyAndKeepsUtf8Whole) {
  EXPECT_EQ(shortened_reply_text("key k3y and k3y", "k3y"), "key *** and ***");
  // An empty key must mask nothing, although an empty string is found at every position of a text.
  EXPECT_EQ(shortened_reply_text("nothing", ""), "nothing");
  std::string accented;
  // Each "é" is two bytes, so this makes 3000 bytes. The limit of 2000 falls between two
  // characters and 1000 of them stay whole.
  for (int i = 0; i < 1500; ++i) accented += "é";
  std::string cut = shortened_reply_text(accented, "");
  EXPECT_EQ(cut, accented.substr(0, 2000) + "…");
  // A byte that is not valid UTF-8 becomes the three-byte replacement character U+FFFD.
  EXPECT_EQ(shortened_reply_text("bad \xff byte", ""), "bad \xEF\xBF\xBD byte");
}

TEST(OpenAiEmbeddings, PostsTheBodyWithTheBearerKeyAndAnswersTheReply) {
  Providers p;
  const Json body = {{"input", "quarterly plan"}, {"model", "text-embedding-3-small"}, {"dimensions", 3}};
  Json reply = value_of(p.call("request_openai_embeddings", {{"apiKey", kKey}, {"body", body}}));
  // These three values are exact in binary floating point, so comparing them for equality is
  // reliable.
  EXPECT_EQ(reply["data"][0]["embedding"], Json::array({0.25, -0.5, 1.0}));
  auto sent = p.fake.last_request();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->target, "/v1/embeddings");
  EXPECT_EQ(sent->header("authorization"), "Bearer test-key-123");
  EXPECT_EQ(Json::parse(sent->body), body);
}

TEST(OpenAiEmbeddings, AStatusOtherThanSuccessIsQuotedWithItsReason) {
  Providers p;
  EXPECT_EQ(error_of(p.call("request_openai_embeddings", {{"apiKey", "wrong"}, {"body", Json::object()}})),
            "OpenAI embeddings request failed (401 Unauthorized)");
  // The scripted body "{}" does not show up in the message, which has just the status and its
  // reason.
  p.fake.script("POST /v1/embeddings", CloudReply{429, {"{}"}});
  EXPECT_EQ(error_of(p.call("request_openai_embeddings", {{"apiKey", kKey}, {"body", Json::object()}})),
            "OpenAI embeddings request failed (429 Too Many Requests)");
}

}  // namespace
}  // namespace tavorin::lib::providers
