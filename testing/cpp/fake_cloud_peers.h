// Loopback stand-ins for the cloud AI providers and the Tavily search API.
//
// FakeProviderServer serves the routes of all four chat providers on one port:
// OpenAI (POST /v1/responses, GET /v1/models with a bearer token), Anthropic
// (POST /v1/messages, GET /v1/models with x-api-key and the version headers),
// Gemini (POST /v1beta/models/{model}:generateContent, GET /v1beta/models with
// x-goog-api-key), Perplexity (POST /v1/sonar, bearer) and OpenAI's embeddings
// (POST /v1/embeddings, bearer) and OpenAI's speech-to-text (POST
// /v1/audio/transcriptions, bearer, a multipart form whose parts are recorded
// in order and whose reply follows a scenario). Each route checks its
// authentication as the real service does (a wrong key gets 401, or 400 from
// Gemini) and answers a realistic reply with reasoning, citations and usage;
// tests can replace any route's reply (status, body, a slow or stalled body).
// FakeTavilyServer serves POST /search with a bearer token the same way.
// Every request is recorded with its headers.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testing/cpp/loopback_http_server.h"
#include "testing/cpp/multipart_form.h"

namespace tavorin::testing::fakes {

struct CloudRequest {
  std::string method;
  std::string target;                          // path and query as sent
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::optional<std::string> header(const std::string& lower_name) const;
};

// A reply played in place of a route's own: the body written in `pieces`, with
// `gap` between them and `stall` after them before the reply ends.
struct CloudReply {
  int status = 200;
  std::vector<std::string> pieces;
  std::chrono::milliseconds gap{0};
  std::chrono::milliseconds stall{0};
  // Silence before anything at all is written (the status line included).
  std::chrono::milliseconds silence_first{0};
};

class FakeCloudServer {
 public:
  explicit FakeCloudServer(std::string valid_key);
  virtual ~FakeCloudServer();
  FakeCloudServer(const FakeCloudServer&) = delete;
  FakeCloudServer& operator=(const FakeCloudServer&) = delete;

  std::string base_url() const;
  const std::string& valid_key() const { return valid_key_; }
  // Replaces the reply of one route, named by method and path ("POST /v1/sonar").
  void script(const std::string& route, CloudReply reply);
  std::vector<CloudRequest> requests();
  std::optional<CloudRequest> last_request();

 protected:
  void start();
  // The route's own reply to an authenticated or unauthenticated request.
  virtual CloudReply answer(const CloudRequest& request, const std::string& path) = 0;

 private:
  void serve(const HttpRequest& request, HttpResponder& out);
  std::string valid_key_;
  std::mutex mutex_;
  std::map<std::string, CloudReply> scripts_;
  std::vector<CloudRequest> requests_;
  std::unique_ptr<LoopbackHttpServer> server_;
  int port_ = 0;
};

// How the fake speech-to-text route answers an authorised upload. By default
// it follows the form's response_format: verbose_json gets segments with words,
// diarized_json segments labelled by speaker.
enum class TranscriptionScenario {
  kByFormat,
  kVerbose,
  kDiarized,
  kTextOnly,    // {"text": ...} and nothing else
  kRefusedKey,  // 401 with an explanatory body
  kNotJson,     // 200 with a body that is not JSON
  kStall,       // nothing at all for a minute
};

inline constexpr const char* kFakeTranscriptionRefusal =
    R"({"error":{"message":"Incorrect API key provided.","type":"invalid_request_error","code":"invalid_api_key"}})";

class FakeProviderServer : public FakeCloudServer {
 public:
  explicit FakeProviderServer(std::string valid_key = "test-key-123");
  ~FakeProviderServer() override;

  void set_transcription_scenario(TranscriptionScenario scenario);
  // The parts of every upload to the speech-to-text route, in arrival order.
  std::vector<std::vector<ReceivedPart>> transcription_uploads();

 protected:
  CloudReply answer(const CloudRequest& request, const std::string& path) override;

 private:
  CloudReply transcription_answer(const CloudRequest& request, bool authorised);
  std::mutex transcription_mutex_;
  TranscriptionScenario scenario_ = TranscriptionScenario::kByFormat;
  std::vector<std::vector<ReceivedPart>> uploads_;
};

class FakeTavilyServer : public FakeCloudServer {
 public:
  explicit FakeTavilyServer(std::string valid_key = "tvly-test-key");
  ~FakeTavilyServer() override;

 protected:
  CloudReply answer(const CloudRequest& request, const std::string& path) override;
};

}  // namespace tavorin::testing::fakes
