// The one HTTP client of the native core, over libcurl.
//
//   http::Client client;
//   http::Request request;
//   TAVORIN_TRY(request.url, http::Url::parse("https://api.example.com/v1/chat"));
//   request.method = "POST";
//   request.headers = {{"Authorization", "Bearer " + key}};
//   request.body = dump_json(payload);                  // sent as application/json
//   http::Outcome got = client.send(request);           // whole body, capped
//   if (!got.completed()) return fail("Could not reach Example: " + got.cause);
//   if (!http::is_success(got.status)) return fail("Example answered " + http::status_with_reason(got.status));
//
//   got = client.stream_lines(request, [&](std::string_view line) { return channel.send(...); });
//
// A form (common/http_form.h) in `form` goes out as multipart/form-data.
//
// A request for an address that came from outside sets `public_peers_only`:
// every connection is then checked on the address it is opened to.
//
// What every request gets: certificates are always verified (tests point
// `ca_bundle` at their own authority), redirects are not followed unless
// `max_redirects` is set, only the schemes in `schemes` are spoken, and three
// time limits apply (connect, silence between bytes, total). A one-shot body and
// a stream's line are capped; a declared length above the cap is refused before
// any body byte is read.
//
// Failures carry a cause, never a whole sentence: a clause that follows the
// caller's own words ("Could not reach Ollama at {base}: {cause}"). The cause is
// libcurl's text for a network failure, or one of the client's own clauses
// below. A status outside 2xx is not a failure of `send`; it is for the caller
// to word.
//
// A Client holds one libcurl handle (and its open connections) for one thread
// at a time; make one per task.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/http_form.h"
#include "common/http_url.h"
#include "common/line_splitter.h"

namespace tavorin::http {

class ConnectionPool;

inline constexpr uint64_t kDefaultMaxBodyBytes = uint64_t{64} << 20;
inline constexpr size_t kDefaultMaxLineBytes = tavorin::kDefaultMaxLineBytes;
// A failing stream's body is kept up to this size for the caller's message.
inline constexpr size_t kMaxErrorBodyBytes = size_t{64} << 10;
// The setup failure when libcurl is loaded but could not make a handle.
inline constexpr std::string_view kNoHandle = "libcurl could not make a handle";

struct Limits {
  std::chrono::milliseconds connect{10000};  // until the connection stands; zero: libcurl's own
  std::chrono::milliseconds silence{0};      // longest pause between two bytes; zero: none
  std::chrono::milliseconds total{120000};   // the whole exchange; zero: none
};

using Header = std::pair<std::string, std::string>;

struct Request {
  std::string method = "GET";  // any token; a body does not change it
  Url url;
  std::vector<Header> headers;
  // Absent: no body and no Content-Type, also on a POST.
  std::optional<std::string> body;
  std::string content_type = "application/json";
  // A multipart/form-data body in place of `body` (its type and boundary come
  // with it). A file part is read from its open file as it goes out, and each
  // byte sent counts as activity for the silence limit.
  std::optional<Form> form;
  Limits limits;
  // Schemes the request and its redirects may use: "https", "http" or "http,https".
  std::string schemes = "https";
  long max_redirects = 0;
  // PEM file of the authorities to trust instead of the system's; for tests.
  std::string ca_bundle;
  // Ignore proxy settings of the environment (for loopback peers).
  bool direct = false;
  // Fixed name resolution, "host:port:address" each (libcurl's form).
  std::vector<std::string> pins;
  // Where open connections are kept between requests (http_connection_pool.h);
  // none: each request connects and closes its own.
  ConnectionPool* connections = nullptr;
  // Connect only to public internet addresses (common/outbound_guard.h), and to
  // the exact "address:port" peers admitted here. For addresses from outside.
  bool public_peers_only = false;
  std::vector<std::string> admitted_peers;
  // Cap of the body (one-shot and streamed); zero: none.
  uint64_t max_body_bytes = kDefaultMaxBodyBytes;
  // Cap of one line in `stream_lines`.
  size_t max_line_bytes = kDefaultMaxLineBytes;
  // Called once the final 2xx response's headers are in, before its body
  // (names in lower case); a download announces its size from here.
  std::function<void(long status, const std::vector<Header>& headers)> on_final_headers;
  // Asked about once a second, and while data flows; false stops the exchange
  // (kStopped) also while the peer sends nothing, as a cancelled download must.
  std::function<bool()> keep_going;
};

struct Outcome {
  enum class Kind {
    kCompleted,    // the exchange ended normally; `status` and (one-shot) `body`
    kInvalid,      // the request could not be made (no URL, a line break in a header)
    kUnreachable,  // no response arrived
    kBadStatus,    // streams only: a final status outside 2xx; `body` holds its start
    kBroken,       // the response broke off after its status (also: silence)
    kTooLarge,     // the body or a line exceeded its cap (declared or counted)
    kStopped,      // the receiver answered false
  };
  Kind kind = Kind::kUnreachable;
  long status = 0;              // the final status, once one arrived
  std::vector<Header> headers;  // the final response's, names in lower case
  std::string body;
  std::string cause;                // when not completed (except kStopped)
  bool declared_too_large = false;  // kTooLarge from Content-Length, before any body byte

  bool completed() const { return kind == Kind::kCompleted; }
  std::optional<std::string> header(std::string_view lower_name) const;
};

// "no data arrived for {n} seconds"
std::string silence_cause(std::chrono::milliseconds silence);
// "the reply is larger than {size}"
std::string body_too_large_cause(uint64_t cap);
// "a line of the reply is longer than {size}"
std::string line_too_long_cause(size_t cap);

// "200 OK", "404 Not Found"; "599 <unknown status code>" for a code without a
// standard phrase.
std::string status_with_reason(long code);
inline bool is_success(long status) { return status >= 200 && status <= 299; }

// The code of an HTTP status line ("HTTP/1.1 404 Not Found", "HTTP/2 200"), or
// nullopt when the line is not one.
std::optional<long> read_status_line(std::string_view line);

class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  Client(Client&& other) noexcept;
  Client& operator=(Client&& other) noexcept;

  // False when libcurl could not be loaded or could not make a handle (every
  // call then answers kInvalid).
  bool ready() const { return handle_ != nullptr; }
  // Why the client is not ready: the library's load failure, or kNoHandle.
  std::string setup_failure() const;

  // The whole body in `body`, at most `max_body_bytes`.
  Outcome send(const Request& request);

  // A 2xx body handed on piece by piece as it arrives; `on_piece` answers
  // false to stop at once. Other statuses end in kBadStatus, unread beyond
  // kMaxErrorBodyBytes.
  Outcome stream(const Request& request, const std::function<bool(std::string_view)>& on_piece);

  // As `stream`, cut into lines (see LineSplitter); an unterminated last line
  // is handed on when the body ends.
  Outcome stream_lines(const Request& request, const std::function<bool(std::string_view)>& on_line);

 private:
  void* handle_ = nullptr;
};

}  // namespace tavorin::http
