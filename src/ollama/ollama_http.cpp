/*
 * Adapts the general HTTP client to the local Ollama server and cuts streamed replies into clean
 * lines. One shared request set-up serves both the one-shot send and the stream; send then adds a
 * size cap, while a stream relies on time limits. Both translate the client's outcome into the
 * types the commands work with. Connections are shared by all clients through one pool.
 */
#include "ollama/ollama_http.h"

#include <cstdint>

#include "common/http_connection_pool.h"
#include "common/json.h"
#include "common/unicode_space.h"

namespace tavorin::ollama {
namespace {

// Runs on a whole line, not on a piece, so a character split between two writes is joined before
// invalid bytes are replaced.
std::string clean_line(std::string_view line) { return std::string(trim_unicode_space(sanitize_utf8(line))); }

// Open connections to the local server, kept for the program's life: a chat
// that follows its own retrieval by milliseconds goes out without a connect.
http::ConnectionPool& local_server_connections() {
  // Allocated once and not deleted, so no destructor runs at exit while a connection might still
  // be in use.
  static auto* pool = new http::ConnectionPool();
  return *pool;
}

}  // namespace

Result<OllamaClient> build_ollama_client(OllamaClientLimits limits) {
  http::Client client;
  if (!client.ready()) return fail(std::string(kClientSetupFailedPrefix) + client.setup_failure());
  return OllamaClient(std::move(client), limits);
}

// The URL is left empty when it cannot be built; send and stream both test for that.
http::Request OllamaClient::request(const OllamaBase& base, std::string_view path) const {
  http::Request r;
  r.url = base.request_url(path);
  r.schemes = "http";
  r.direct = true;
  r.pins = {"localhost:" + std::to_string(base.port()) + ":127.0.0.1"};
  r.connections = &local_server_connections();
  r.limits.connect = std::chrono::milliseconds(0);
  r.limits.total = limits_.total;
  r.limits.silence = limits_.silence;
  r.max_body_bytes = 0;  // a stream is bounded by its time limits; one-shot replies are capped in send
  return r;
}

Result<HttpReply> OllamaClient::send(const OllamaBase& base, std::string_view path, std::string_view method,
                                     const std::optional<std::string>& json_body) {
  http::Request r = request(base, path);
  r.method = std::string(method);
  r.body = json_body;
  r.max_body_bytes = kMaxReplyBytes;
  http::Outcome got = client_.send(r);
  if (got.kind == http::Outcome::Kind::kInvalid && r.url.empty()) return fail("could not build the request URL");
  // An oversized reply is returned as a flagged reply without its body. As a failure it would be
  // mistaken for an unreachable server.
  if (got.kind == http::Outcome::Kind::kTooLarge) return HttpReply{got.status, "", true};
  if (!got.completed()) return fail(got.cause);
  return HttpReply{got.status, std::move(got.body)};
}

StreamOutcome OllamaClient::stream(const OllamaBase& base, std::string_view path, const std::string& json_body,
                                   const std::function<bool(std::string_view)>& on_piece) {
  http::Request r = request(base, path);
  r.method = "POST";
  r.body = json_body;
  StreamOutcome outcome;
  if (r.url.empty()) {
    outcome.error = "could not build the request URL";
    return outcome;
  }
  http::Outcome got = client_.stream(r, on_piece);
  outcome.status = got.status;
  outcome.error = got.cause;
  using Kind = http::Outcome::Kind;
  // Groups the outcomes by what the page must be told: a reply that began and broke off is a read
  // failure, one that never began is unreachable.
  switch (got.kind) {
    case Kind::kCompleted: outcome.kind = StreamOutcome::Kind::kFinished; break;
    case Kind::kBadStatus: outcome.kind = StreamOutcome::Kind::kBadStatus; break;
    case Kind::kStopped: outcome.kind = StreamOutcome::Kind::kStopped; break;
    case Kind::kBroken:
    case Kind::kTooLarge: outcome.kind = StreamOutcome::Kind::kReadFailed; break;
    case Kind::kInvalid:
    case Kind::kUnreachable: outcome.kind = StreamOutcome::Kind::kUnreachable; break;
  }
  return outcome;
}

bool LineSplitter::feed(std::string_view piece, const std::function<bool(const std::string&)>& on_line) {
  auto fed = lines_.feed(piece, [&](std::string_view line) {
    std::string cleaned = clean_line(line);
    // A blank line counts as "go on" without calling `on_line`; only the callback's false stops
    // the feed.
    return cleaned.empty() || on_line(cleaned);
  });
  // feed returns false both for a stop and for an overlong line, so this flag is what tells them
  // apart.
  too_long_ = fed == tavorin::LineSplitter::Fed::kTooLong;
  return fed == tavorin::LineSplitter::Fed::kMore;
}

// Gives the last line when the body ended without a line feed, so call it after the stream is
// done. The buffer is cleared, and a second call returns an empty string.
std::string LineSplitter::take_rest() {
  std::string rest = clean_line(lines_.rest());
  lines_.clear();
  return rest;
}

}  // namespace tavorin::ollama
