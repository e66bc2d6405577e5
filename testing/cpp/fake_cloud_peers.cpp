/*
 * Plays canned JSON replies over a loopback HTTP server. A request enters through serve, which
 * records it, looks for a scripted reply under its method and path, and otherwise asks the
 * subclass's answer for one; serve then writes the chosen reply whole or in timed chunks. The
 * answer methods only pick a reply from the headers, path and form, and write nothing themselves.
 * Server threads and test code share the scripts, the request log and the transcription state, so
 * these are read and written under a mutex.
 */
#include "testing/cpp/fake_cloud_peers.h"

#include <thread>

namespace tavorin::testing::fakes {
namespace {

// The body becomes a single piece with no delays, so serve sends it in one go. Even an empty body
// leaves one piece in the list, which keeps serve from taking the reply for an unset one.
CloudReply json_reply(int status, std::string body) {
  CloudReply r;
  r.status = status;
  r.pieces = {std::move(body)};
  return r;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool ends_with(const std::string& text, const std::string& suffix) {
  // The size check comes first because the unsigned subtraction would wrap around when the suffix
  // is longer than the text.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The reasoning summary has two parts and the message one, and the message text is repeated in the
// top-level output_text, so a reader that joins both sources would show it twice.
constexpr const char* kOpenAiReply = R"({"id":"resp_1","object":"response","output":[
  {"type":"reasoning","summary":[{"type":"summary_text","text":"Looked at the plan."},{"type":"summary_text","text":"Checked the dates."}]},
  {"type":"message","role":"assistant","content":[{"type":"output_text","text":"The plan holds."}]}],
  "output_text":"The plan holds.","usage":{"input_tokens":12,"output_tokens":5}})";
constexpr const char* kAnthropicReply = R"({"id":"msg_1","type":"message","role":"assistant","content":[
  {"type":"thinking","thinking":"Weigh the risks."},{"type":"text","text":"Ship on Friday."}],
  "usage":{"input_tokens":20,"output_tokens":7}})";
// Reasoning and answer are both text parts here; only the thought flag tells them apart.
constexpr const char* kGeminiReply = R"({"candidates":[{"content":{"role":"model","parts":[
  {"text":"Thinking it over.","thought":true},{"text":"Go ahead."}]}}],
  "usageMetadata":{"promptTokenCount":9,"candidatesTokenCount":3}})";
// The citations mix a plain string with a nested array, so a reader has to cope with both shapes.
constexpr const char* kPerplexityReply = R"({"id":"pplx_1","model":"sonar-pro","choices":[
  {"index":0,"message":{"role":"assistant","content":"Rates rose in May.","reasoning_content":"Read two sources."}}],
  "citations":["https://news.example/a",["https://news.example/b"]],"usage":{"prompt_tokens":30,"completion_tokens":6}})";
// The segments are uneven: the first has words and no_speech_prob, the second has neither. The
// texts carry the spaces around them.
constexpr const char* kVerboseTranscription = R"({"task":"transcribe","language":"english","duration":2.5,
  "text":" Ship it on Friday. ","segments":[{"id":0,"start":0.0,"end":1.2,"text":" Ship it","avg_logprob":-0.5,
  "no_speech_prob":0.01,"words":[{"word":"Ship","start":0.0,"end":0.5},{"word":" it","start":0.5,"end":1.2}]},
  {"id":1,"start":1.2,"end":2.5,"text":" on Friday.","avg_logprob":-0.2}],
  "words":[{"word":"Ship","start":0.0,"end":0.5}]})";
// Speaker A returns after B, so three segments belong to two speakers.
constexpr const char* kDiarizedTranscription = R"({"text":"Hello there. Hi. Bye.","duration":3.0,"segments":[
  {"id":"seg_0","start":0.0,"end":1.0,"text":"Hello there.","speaker":"A"},
  {"id":"seg_1","start":1.0,"end":2.0,"text":"Hi.","speaker":"B"},
  {"id":"seg_2","start":2.0,"end":3.0,"text":"Bye.","speaker":"A"}]})";
constexpr const char* kModelList = R"({"data":[{"id":"model-a"},{"id":"model-b"}]})";

}  // namespace

// The lookup is exact and the stored names are lower-case, so a name with capitals finds nothing.
std::optional<std::string> CloudRequest::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

FakeCloudServer::FakeCloudServer(std::string valid_key) : valid_key_(std::move(valid_key)) {}

FakeCloudServer::~FakeCloudServer() = default;

void FakeCloudServer::start() {
  // Port 0 lets the system choose a free port, which is why port_ is read back only once the
  // server exists.
  server_ = std::make_unique<LoopbackHttpServer>(
      "127.0.0.1", 0, [this](const HttpRequest& request, HttpResponder& out) { serve(request, out); });
  port_ = server_->port();
}

std::string FakeCloudServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeCloudServer::script(const std::string& route, CloudReply reply) {
  std::lock_guard lock(mutex_);
  // The script stays in place for every later request to the route until another call replaces it.
  scripts_[route] = std::move(reply);
}

std::vector<CloudRequest> FakeCloudServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<CloudRequest> FakeCloudServer::last_request() {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  return requests_.back();
}

void FakeCloudServer::serve(const HttpRequest& http, HttpResponder& out) {
  CloudRequest request{http.method, http.target, http.headers, http.body};
  // Without a query, find gives npos and substr keeps the whole target; "/v1/models?limit=5"
  // becomes "/v1/models".
  std::string path = http.target.substr(0, http.target.find('?'));
  CloudReply reply;
  {
    // The lock covers only the log and the script lookup. Holding it through the waits below would
    // block a test calling requests() for as long as a reply stalls.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    auto it = scripts_.find(http.method + " " + path);
    if (it != scripts_.end()) reply = it->second;
  }
  // No pieces with status 200 means "not scripted". A script that sets only delays is therefore
  // replaced whole, delays included; an empty 200 body needs one empty piece.
  if (reply.pieces.empty() && reply.status == 200) reply = answer(request, path);
  if (reply.silence_first.count() > 0 && !out.hold(reply.silence_first)) return;
  // Without pauses the pieces are joined and sent as one reply, so their boundaries matter only
  // when gap or stall is set.
  if (reply.gap.count() == 0 && reply.stall.count() == 0) {
    std::string whole;
    for (const auto& p : reply.pieces) whole += p;
    out.reply(reply.status, "application/json", whole);
    return;
  }
  if (!out.head(reply.status, "application/json", std::nullopt)) return;
  for (size_t i = 0; i < reply.pieces.size(); ++i) {
    // The gap falls between pieces, not before the first: three pieces with a 100 ms gap wait 200
    // ms in total.
    if (i > 0 && !out.hold(reply.gap)) return;
    if (!out.chunk(reply.pieces[i])) return;
  }
  // The stall comes before the closing chunk, so the client has every piece but still sees an
  // unfinished body.
  if (reply.stall.count() > 0 && !out.hold(reply.stall)) return;
  out.finish_chunks();
}

// The server starts here and not in the base constructor, where answer is still pure virtual and
// this class's members do not exist yet.
FakeProviderServer::FakeProviderServer(std::string valid_key) : FakeCloudServer(std::move(valid_key)) { start(); }
FakeProviderServer::~FakeProviderServer() = default;

CloudReply FakeProviderServer::answer(const CloudRequest& request, const std::string& path) {
  const std::string bearer = "Bearer " + valid_key();
  // A missing header is an empty optional, which never equals the expected string, so it counts as
  // a wrong key.
  const bool bearer_ok = request.header("authorization") == bearer;
  const bool anthropic_ok = request.header("x-api-key") == valid_key() &&
                            request.header("anthropic-version") == "2023-06-01" &&
                            request.header("anthropic-dangerous-direct-browser-access") == "true";
  // The real service would also take a key in the query; this one must never see it there.
  const bool gemini_ok =
      request.header("x-goog-api-key") == valid_key() && request.target.find('?') == std::string::npos;
  const CloudReply unauthorized =
      json_reply(401, R"({"error":{"message":"Invalid API key.","type":"invalid_request_error"}})");

  if (request.method == "POST" && path == "/v1/responses")
    return bearer_ok ? json_reply(200, kOpenAiReply) : unauthorized;
  if (request.method == "GET" && path == "/v1/models") {
    // Two providers share this path; the mere presence of x-api-key selects the Anthropic check,
    // even if a bearer token is sent too.
    if (request.header("x-api-key")) return anthropic_ok ? json_reply(200, kModelList) : unauthorized;
    return bearer_ok ? json_reply(200, kModelList) : unauthorized;
  }
  if (request.method == "POST" && path == "/v1/messages")
    return anthropic_ok ? json_reply(200, kAnthropicReply) : unauthorized;
  if (starts_with(path, "/v1beta/models")) {
    const CloudReply rejected =
        json_reply(400, R"({"error":{"code":400,"message":"API key not valid.","status":"INVALID_ARGUMENT"}})");
    if (request.method == "GET" && path == "/v1beta/models")
      return gemini_ok ? json_reply(200, R"({"models":[]})") : rejected;
    // The model name between prefix and suffix is not checked, so any model gets the same reply.
    if (request.method == "POST" && ends_with(path, ":generateContent"))
      return gemini_ok ? json_reply(200, kGeminiReply) : rejected;
  }
  if (request.method == "POST" && path == "/v1/audio/transcriptions") return transcription_answer(request, bearer_ok);
  if (request.method == "POST" && path == "/v1/sonar")
    return bearer_ok ? json_reply(200, kPerplexityReply) : unauthorized;
  if (request.method == "POST" && path == "/v1/embeddings")
    return bearer_ok
               ? json_reply(
                     200,
                     R"({"object":"list","data":[{"object":"embedding","index":0,"embedding":[0.25,-0.5,1.0]}],"model":"text-embedding-3-small"})")
               : unauthorized;
  return json_reply(404, R"({"error":"no such route"})");
}

void FakeProviderServer::set_transcription_scenario(TranscriptionScenario scenario) {
  std::lock_guard lock(transcription_mutex_);
  scenario_ = scenario;
}

std::vector<std::vector<ReceivedPart>> FakeProviderServer::transcription_uploads() {
  std::lock_guard lock(transcription_mutex_);
  return uploads_;
}

CloudReply FakeProviderServer::transcription_answer(const CloudRequest& request, bool authorised) {
  auto parts = parse_multipart_form(request.header("content-type").value_or(""), request.body);
  // The form is parsed before the key is looked at, so a malformed upload gets 400 whatever its
  // key, and is not added to the uploads.
  if (!parts) return json_reply(400, R"({"error":{"message":"Could not parse multipart form."}})");
  TranscriptionScenario scenario;
  {
    std::lock_guard lock(transcription_mutex_);
    // Recorded ahead of the key check, so refused uploads appear in transcription_uploads too.
    uploads_.push_back(*parts);
    scenario = scenario_;
  }
  if (!authorised || scenario == TranscriptionScenario::kRefusedKey) return json_reply(401, kFakeTranscriptionRefusal);
  std::string format;
  // If the field is repeated the last one wins; if it is missing, format stays empty and kByFormat
  // gives the verbose reply.
  for (const auto& part : *parts)
    if (part.name == "response_format") format = part.data;
  switch (scenario) {
    case TranscriptionScenario::kByFormat:
      return json_reply(200, format == "diarized_json" ? kDiarizedTranscription : kVerboseTranscription);
    case TranscriptionScenario::kVerbose: return json_reply(200, kVerboseTranscription);
    case TranscriptionScenario::kDiarized: return json_reply(200, kDiarizedTranscription);
    case TranscriptionScenario::kTextOnly: return json_reply(200, R"({"text":"  Hello  "})");
    case TranscriptionScenario::kNotJson: return json_reply(200, "<html>upstream busy</html>");
    case TranscriptionScenario::kStall: {
      CloudReply stalled = json_reply(200, kVerboseTranscription);
      // serve waits this out before the status line; a client that stays the full minute then gets
      // the verbose reply.
      stalled.silence_first = std::chrono::minutes(1);
      return stalled;
    }
    // Already answered before the switch; the case is listed so that the switch names every
    // scenario.
    case TranscriptionScenario::kRefusedKey: break;
  }
  return json_reply(401, kFakeTranscriptionRefusal);
}

FakeTavilyServer::FakeTavilyServer(std::string valid_key) : FakeCloudServer(std::move(valid_key)) { start(); }
FakeTavilyServer::~FakeTavilyServer() = default;

CloudReply FakeTavilyServer::answer(const CloudRequest& request, const std::string& path) {
  // The route is checked before the key, so a wrong path gets 404 even without a token.
  if (request.method != "POST" || path != "/search") return json_reply(404, R"({"detail":"Not Found"})");
  if (request.header("authorization") != "Bearer " + valid_key())
    return json_reply(401, R"({"detail":{"error":"Unauthorized: missing or invalid API key."}})");
  return json_reply(200, R"({"query":"q","results":[
    {"title":"Quarterly report","url":"https://example.com/q","content":"Revenue rose.","score":0.9},
    {"title":"Outlook","url":"https://example.com/o","content":"Costs fell.","score":0.8}]})");
}

}  // namespace tavorin::testing::fakes
