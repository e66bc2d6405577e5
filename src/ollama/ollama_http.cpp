#include "ollama/ollama_http.h"

#include <curl/curl.h>

#include <mutex>

#include "common/json.h"

namespace tavorin::ollama {
namespace {

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

const char* reason_phrase(long code) {
  switch (code) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return nullptr;
  }
}

// State shared with libcurl's callbacks during one transfer.
struct Transfer {
  std::chrono::seconds silence{0};
  std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
  bool went_silent = false;
  long status = 0;
  bool headers_done = false;
  bool stopped = false;
  std::string body;
  const std::function<bool(std::string_view)>* on_piece = nullptr;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->last_activity = std::chrono::steady_clock::now();
  std::string_view line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    t->headers_done = false;
    auto space = line.find(' ');
    t->status = space == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
  } else if (line == "\r\n" || line == "\n") {
    // A 1xx interim response is followed by the real one.
    if (t->status >= 200) t->headers_done = true;
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  t->last_activity = std::chrono::steady_clock::now();
  if (!t->on_piece) {
    t->body.append(data, n);
    return n;
  }
  // A streamed reply with a failing status is not read at all.
  if (t->status < 200 || t->status > 299) return 0;
  if (!(*t->on_piece)(std::string_view(data, n))) {
    t->stopped = true;
    return 0;
  }
  return n;
}

// Called by libcurl about once a second, and more often while data flows: ends
// a transfer that has been silent for longer than its limit. (libcurl's own
// low-speed check averages over several seconds and reacts late.)
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->silence.count() > 0 && std::chrono::steady_clock::now() - t->last_activity > t->silence) {
    t->went_silent = true;
    return 1;
  }
  return 0;
}

std::string client_error(CURLcode rc, const char* errbuf) {
  std::string text = errbuf && *errbuf ? errbuf : curl_easy_strerror(rc);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Options every Ollama request shares; `resolve` must outlive the transfer.
void apply_common_options(CURL* curl, const OllamaBase& base, CURLU* url, curl_slist* resolve, Transfer& t,
                          char* errbuf, OllamaClientLimits limits) {
  (void)base;
  curl_easy_setopt(curl, CURLOPT_CURLU, url);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  t.silence = limits.silence;
  t.last_activity = std::chrono::steady_clock::now();
  if (limits.silence.count() > 0) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  }
}

Slist localhost_pin(const OllamaBase& base) {
  std::string entry = "localhost:" + std::to_string(base.port()) + ":127.0.0.1";
  return Slist(curl_slist_append(nullptr, entry.c_str()));
}

}  // namespace

void ensure_curl_ready() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string status_with_reason(long code) {
  const char* phrase = reason_phrase(code);
  return std::to_string(code) + " " + (phrase ? phrase : "<unknown status code>");
}

Result<OllamaClient> build_ollama_client(OllamaClientLimits limits) {
  ensure_curl_ready();
  CURL* curl = curl_easy_init();
  if (!curl) return fail(std::string(kClientSetupFailedPrefix) + "libcurl could not make a handle");
  return OllamaClient(curl, limits);
}

OllamaClient::OllamaClient(OllamaClient&& other) noexcept : handle_(other.handle_), limits_(other.limits_) {
  other.handle_ = nullptr;
}

OllamaClient::~OllamaClient() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

Result<HttpReply> OllamaClient::send(const OllamaBase& base, std::string_view path, std::string_view method,
                                     const std::optional<std::string>& json_body) {
  CURL* curl = static_cast<CURL*>(handle_);
  curl_easy_reset(curl);
  CurlUrl url = base.request_url(path);
  if (!url) return fail("could not build the request URL");
  Slist resolve = localhost_pin(base);
  Slist headers;
  Transfer t;
  char errbuf[CURL_ERROR_SIZE] = {0};
  apply_common_options(curl, base, url.get(), resolve.get(), t, errbuf, limits_);
  if (json_body) {
    headers.reset(curl_slist_append(nullptr, "Content-Type: application/json"));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json_body->c_str());
  }
  // Setting a body turns the request into a POST; the method is named last so a
  // GET that carries a body stays a GET.
  if (method == "GET") {
    if (json_body) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
    else curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    if (!json_body) curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
  }
  CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) return fail(client_error(rc, errbuf));
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return HttpReply{status, std::move(t.body)};
}

StreamOutcome OllamaClient::stream(const OllamaBase& base, std::string_view path, const std::string& json_body,
                                   const std::function<bool(std::string_view)>& on_piece) {
  StreamOutcome outcome;
  CURL* curl = static_cast<CURL*>(handle_);
  curl_easy_reset(curl);
  CurlUrl url = base.request_url(path);
  if (!url) {
    outcome.error = "could not build the request URL";
    return outcome;
  }
  Slist resolve = localhost_pin(base);
  Slist headers(curl_slist_append(nullptr, "Content-Type: application/json"));
  Transfer t;
  t.on_piece = &on_piece;
  char errbuf[CURL_ERROR_SIZE] = {0};
  apply_common_options(curl, base, url.get(), resolve.get(), t, errbuf, limits_);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size()));
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json_body.c_str());
  CURLcode rc = curl_easy_perform(curl);
  outcome.status = t.status;
  if (t.stopped) {
    outcome.kind = StreamOutcome::Kind::kStopped;
  } else if (t.headers_done && (t.status < 200 || t.status > 299)) {
    outcome.kind = StreamOutcome::Kind::kBadStatus;
  } else if (rc == CURLE_OK) {
    outcome.kind = StreamOutcome::Kind::kFinished;
  } else {
    outcome.kind = t.headers_done ? StreamOutcome::Kind::kReadFailed : StreamOutcome::Kind::kUnreachable;
    outcome.error = t.went_silent ? "no data arrived for " + std::to_string(t.silence.count()) + " seconds"
                                  : client_error(rc, errbuf);
  }
  return outcome;
}

bool LineSplitter::feed(std::string_view piece, const std::function<bool(const std::string&)>& on_line) {
  buffer_.append(piece);
  size_t start = 0;
  for (size_t lf; (lf = buffer_.find('\n', start)) != std::string::npos;) {
    std::string line = trim_unicode_space(sanitize_utf8(std::string_view(buffer_).substr(start, lf - start)));
    start = lf + 1;
    if (!line.empty() && !on_line(line)) {
      buffer_.erase(0, start);
      return false;
    }
  }
  buffer_.erase(0, start);
  return true;
}

std::string LineSplitter::take_rest() {
  std::string rest = trim_unicode_space(sanitize_utf8(buffer_));
  buffer_.clear();
  return rest;
}

}  // namespace tavorin::ollama
