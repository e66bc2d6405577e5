// Requests to the local Ollama server, on the common HTTP client.
//
// Every request refuses proxies (a loopback request must never leave through an
// `http_proxy`), follows no redirects, speaks only plain HTTP, and pins
// "localhost" to the loopback addresses so no resolver can send it elsewhere.
// One-shot requests have a total time limit and a capped body; streamed replies
// a silence limit and a much longer total one, so a long local generation is not
// cut off while it is still talking, but a runaway one cannot hold a worker for
// ever. A streamed line is capped as well.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/http_client.h"
#include "common/line_splitter.h"
#include "common/result.h"
#include "ollama/endpoint_guard.h"

namespace tavorin::ollama {

inline constexpr std::string_view kClientSetupFailedPrefix = "Could not create Ollama HTTP client: ";

using http::status_with_reason;

struct OllamaClientLimits {
  // Whole request, from start to the last body byte; zero for none.
  std::chrono::milliseconds total{120000};
  // Streamed reads: the transfer fails after this long without a byte; zero for none.
  std::chrono::seconds silence{0};
};

inline constexpr OllamaClientLimits kOneShotLimits{std::chrono::milliseconds(120000), std::chrono::seconds(0)};
inline constexpr OllamaClientLimits kStreamLimits{std::chrono::minutes(30), std::chrono::seconds(120)};
inline constexpr OllamaClientLimits kStatusProbeLimits{std::chrono::milliseconds(3000), std::chrono::seconds(0)};

struct HttpReply {
  long status = 0;
  std::string body;
  bool too_large = false;  // the body passed kMaxReplyBytes and was not read
};

inline constexpr uint64_t kMaxReplyBytes = http::kDefaultMaxBodyBytes;
inline constexpr size_t kMaxStreamLineBytes = http::kDefaultMaxLineBytes;

// What became of a streamed request.
struct StreamOutcome {
  enum class Kind {
    kUnreachable,  // no response arrived; `error` is the client's text
    kBadStatus,    // a status outside 200..299 (`status`)
    kReadFailed,   // the body broke off; `error` is the client's text
    kStopped,      // the receiver asked to stop
    kFinished,     // the body ended
  };
  Kind kind = Kind::kUnreachable;
  long status = 0;
  std::string error;
};

class OllamaClient {
 public:
  // One request; the whole body in memory. The error is the client's own text
  // for a request that could not be completed. `method` is "GET" or "POST".
  Result<HttpReply> send(const OllamaBase& base, std::string_view path, std::string_view method,
                         const std::optional<std::string>& json_body);

  // POSTs `json_body` and hands each piece of a 2xx body to `on_piece` as it
  // arrives; `on_piece` answers false to stop reading at once.
  StreamOutcome stream(const OllamaBase& base, std::string_view path, const std::string& json_body,
                       const std::function<bool(std::string_view)>& on_piece);

 private:
  friend Result<OllamaClient> build_ollama_client(OllamaClientLimits limits);
  OllamaClient(http::Client client, OllamaClientLimits limits) : client_(std::move(client)), limits_(limits) {}
  http::Request request(const OllamaBase& base, std::string_view path) const;
  http::Client client_;
  OllamaClientLimits limits_;
};

// A client with the given limits, or "Could not create Ollama HTTP client: {e}".
Result<OllamaClient> build_ollama_client(OllamaClientLimits limits = kOneShotLimits);

// Splits a byte stream into trimmed, non-blank lines. Bytes are decoded as UTF-8
// only once a line is complete, so a character split across pieces stays whole;
// invalid bytes become U+FFFD.
class LineSplitter {
 public:
  explicit LineSplitter(size_t max_line_bytes = kMaxStreamLineBytes) : lines_(max_line_bytes) {}
  // Answers false as soon as `on_line` does, or when a line passes the cap.
  bool feed(std::string_view piece, const std::function<bool(const std::string&)>& on_line);
  // The unterminated rest, trimmed; empty when blank.
  std::string take_rest();
  bool too_long() const { return too_long_; }
  size_t max_line_bytes() const { return lines_.max_line_bytes(); }

 private:
  tavorin::LineSplitter lines_;
  bool too_long_ = false;
};

}  // namespace tavorin::ollama
