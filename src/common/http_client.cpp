/*
 * Runs HTTP exchanges, one at a time, on the libcurl handle a Client owns. send, stream and
 * stream_lines all end in perform, which rejects a malformed request, sets the handle up afresh,
 * runs it and turns the result into an Outcome. During the run libcurl's callbacks share a
 * Transfer on perform's stack: on_header decides which response counts, on_body gathers or passes
 * on its bytes, and on_progress ends a silent or unwanted exchange. A callback that ends the run
 * leaves its reason in the Transfer, which perform reads before libcurl's own result code.
 */
#include "common/http_client.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/http_connection_pool.h"
#include "common/libcurl.h"
#include "common/outbound_guard.h"

namespace tavorin::http {
namespace {

// Lists exist only once a request is being built, with libcurl loaded.
struct SlistDeleter {
  void operator()(curl_slist* list) const { load_libcurl()->curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// curl_slist_append answers the head of the list, or null with the old list untouched. For a list
// that already has entries the head is the same pointer as before, so without the release, reset
// would free the very list it takes over.
bool append(Slist& list, const std::string& entry) {
  curl_slist* grown = load_libcurl()->curl_slist_append(list.get(), entry.c_str());
  if (!grown) return false;
  list.release();
  list.reset(grown);
  return true;
}

// Answers null for a code outside the table; status_with_reason then puts its own text there.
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

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The front loses only spaces and tabs, the end also CR and LF. The bare line that closes a header
// block therefore comes out empty, which on_header relies on.
std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// Method and header names must be HTTP tokens: X-Id passes, while "X Id", "X:" and an empty name
// fail.
bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
  }
  return true;
}

// The explicit length 3 keeps the NUL in the searched set; a plain literal would end before it. A
// CR or LF inside a value could start a header of its own, and a NUL would cut the text short once
// it is passed on as a C string.
bool holds_line_break(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Picks the largest unit that divides evenly, so nothing is rounded: 5242880 gives "5 MiB", 2048
// gives "2 KiB" and 1536 stays "1536 bytes".
std::string size_text(uint64_t bytes) {
  if (bytes >= (uint64_t{1} << 20) && bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// State shared with libcurl's callbacks during one exchange.
struct Transfer {
  const Request* request = nullptr;
  const std::function<bool(std::string_view)>* on_piece = nullptr;  // null: one-shot
  // Starts when the Transfer is built, so the wait for a connection and for the first byte counts
  // toward the silence limit.
  std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
  bool went_silent = false;
  // The totals seen by the last on_progress call, kept to tell whether bytes have moved since.
  curl_off_t progress_received = 0;
  curl_off_t progress_sent = 0;
  long status = 0;
  bool final_headers_done = false;  // the headers of the response that counts are in
  bool passing = false;             // an interim or followed response, whose body is dropped
  // Belong to the latest response: on_header clears them at each status line, so the headers of
  // successive responses do not mix.
  std::vector<Header> headers;
  std::optional<uint64_t> declared_length;
  // Bytes accepted from the body that counts, held against max_body_bytes; dropped bodies and
  // error bodies do not add to it.
  uint64_t count = 0;
  bool bad_status = false;
  // Set when keep_going or on_piece answered false.
  bool stopped = false;
  bool too_large = false;
  bool declared_too_large = false;
  std::string body;
  bool proxied = false;      // connections go to the environment's proxy
  std::string refused_peer;  // why the guard refused a connection
};

bool has_header(const std::vector<Header>& headers, std::string_view name) {
  for (const auto& [n, v] : headers)
    if (n == name) return true;
  return false;
}

// Called at the end of a response's headers: decides whether its body counts.
bool on_headers_end(Transfer& t) {
  const Request& r = *t.request;
  if (t.status < 200) {
    t.passing = true;  // 1xx: the real response follows
    return true;
  }
  // A 3xx without a location header leads nowhere and counts as final, as does every 3xx when
  // max_redirects is 0.
  if (r.max_redirects > 0 && t.status >= 300 && t.status <= 399 && has_header(t.headers, "location")) {
    t.passing = true;  // libcurl follows it
    return true;
  }
  t.passing = false;
  t.final_headers_done = true;
  if (t.on_piece && !is_success(t.status)) {
    t.bad_status = true;  // a failing stream: only the start of its body is kept
    return true;
  }
  // A declared length over the cap ends the exchange before its body is taken in; a length equal
  // to the cap passes. A reply that declares no length is caught in on_body instead. A cap of 0
  // means no limit.
  if (r.max_body_bytes > 0 && t.declared_length && *t.declared_length > r.max_body_bytes) {
    t.too_large = t.declared_too_large = true;
    return false;
  }
  // Runs for successful statuses only, before the body's first piece is handled.
  if (r.on_final_headers && is_success(t.status)) r.on_final_headers(t.status, t.headers);
  return true;
}

// libcurl hands over one header line per call, the closing empty line included, and takes a return
// value other than n as an order to abort.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  t->last_activity = std::chrono::steady_clock::now();
  std::string_view line(data, n);
  if (auto status = read_status_line(line)) {
    // Another status line opens a new response within the same exchange, after a 100 or a followed
    // redirect for instance, so the headers, length and final mark of the one before are dropped.
    t->status = *status;
    t->headers.clear();
    t->declared_length.reset();
    t->final_headers_done = false;
    return n;
  }
  if (trim_ascii(line).empty()) return on_headers_end(*t) ? n : 0;
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  // Names are stored in lower case because has_header and Outcome::header compare exactly.
  std::string name = lower_ascii(trim_ascii(line.substr(0, colon)));
  std::string value(trim_ascii(line.substr(colon + 1)));
  if (name == "content-length") {
    // strtoull reports an overflow only through errno, so errno is cleared first. A length too
    // large for 64 bits becomes UINT64_MAX and so exceeds any lower cap; a value with no number in
    // it leaves the length undeclared.
    errno = 0;
    char* end = nullptr;
    unsigned long long length = std::strtoull(value.c_str(), &end, 10);
    if (errno == ERANGE)
      t->declared_length = UINT64_MAX;
    else if (end != value.c_str())
      t->declared_length = length;
  }
  t->headers.emplace_back(std::move(name), std::move(value));
  return n;
}

// Returning less than n makes libcurl abort the transfer; a flag in the Transfer then tells
// perform why.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  t->last_activity = std::chrono::steady_clock::now();
  if (t->passing) return n;
  if (t->bad_status) {
    // For a failing stream the body grows only here and never past the limit, so the subtraction
    // cannot wrap. With room for 100 bytes and 250 arriving, 100 are kept and the exchange ends;
    // perform still answers kBadStatus.
    size_t room = kMaxErrorBodyBytes - t->body.size();
    t->body.append(data, std::min(n, room));
    return n <= room ? n : 0;
  }
  uint64_t cap = t->request->max_body_bytes;
  // Compared by subtraction, so that count + n cannot overflow. With a cap of 1000 and 900
  // counted, 100 more bytes pass and 101 do not. The piece that crosses the cap is dropped whole.
  if (cap > 0 && (t->count > cap || n > cap - t->count)) {
    t->too_large = true;
    return 0;
  }
  t->count += n;
  if (!t->on_piece) {
    t->body.append(data, n);
    return n;
  }
  if (!(*t->on_piece)(std::string_view(data, n))) {
    t->stopped = true;
    return 0;
  }
  return n;
}

// Called by libcurl about once a second, and more often while data flows: ends
// an exchange that has been silent for longer than its limit. (libcurl's own
// low-speed check averages over several seconds and reacts late.)
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* t = static_cast<Transfer*>(user);
  // Bytes that reached the socket count as activity even while libcurl reads
  // nothing new from the body (a slow peer drains a full send buffer).
  if (received != t->progress_received || sent != t->progress_sent) {
    t->progress_received = received;
    t->progress_sent = sent;
    t->last_activity = std::chrono::steady_clock::now();
  }
  // Asked here as well as through on_piece's answer, so a stop does not have to wait for the next
  // data. A non-zero return makes libcurl abort.
  if (t->request->keep_going && !t->request->keep_going()) {
    t->stopped = true;
    return 1;
  }
  // A limit of 0 turns the silence check off.
  auto silence = t->request->limits.silence;
  if (silence.count() > 0 && std::chrono::steady_clock::now() - t->last_activity > silence) {
    t->went_silent = true;
    return 1;
  }
  return 0;
}

// libcurl opens every connection of a guarded request here; a refused peer
// gets no socket, so nothing is sent to it.
curl_socket_t open_guarded_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* t = static_cast<Transfer*>(user);
  // With a proxy in use this address is the proxy's own, not the target's; perform has already
  // checked the target through refused_target.
  if (!t->proxied) {
    if (auto refusal = refused_peer(&address->addr, t->request->admitted_peers)) {
      t->refused_peer = *refusal;
      return CURL_SOCKET_BAD;
    }
  }
  // Close-on-exec keeps the connection from being inherited by programs this process starts.
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Behind a proxy the target's own addresses are checked before the request:
// every address its name resolves to must pass.
std::optional<std::string> refused_target(const Url& url, const std::vector<std::string>& admitted) {
  std::string host = url.host();
  // A URL writes an IPv6 address in brackets, while getaddrinfo wants it bare: [::1] becomes ::1.
  if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Naming one socket type keeps getaddrinfo from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string port = std::to_string(url.port());
  int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  // A name that does not resolve here counts as refused, so the request is not handed to the
  // proxy.
  if (rc != 0) return "Could not resolve host: " + host + " (" + gai_strerror(rc) + ")";
  std::optional<std::string> refusal;
  // Stops at the first refused address; the refusal is a copy, so the list can be freed before
  // returning.
  for (addrinfo* a = found; a && !refusal; a = a->ai_next) refusal = refused_peer(a->ai_addr, admitted);
  freeaddrinfo(found);
  return refusal;
}

std::string curl_cause(const Libcurl& libcurl, CURLcode rc, const char* errbuf) {
  // errbuf holds the detailed sentence when libcurl wrote one; otherwise the general text for the
  // code has to do.
  std::string text = errbuf && *errbuf ? errbuf : libcurl.curl_easy_strerror(rc);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

struct MimeDeleter {
  void operator()(curl_mime* mime) const { load_libcurl()->curl_mime_free(mime); }
};
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

// Where one file part of one exchange has read to. Reads go by offset, so a
// rewind (libcurl's seek before a resend) needs no file position.
struct FileReader {
  int fd = -1;
  curl_off_t offset = 0;
  Transfer* transfer = nullptr;
};

// Answers the next bytes of a part, and 0 at the end of the file, which finishes the part. pread
// leaves the descriptor's own position alone, so parts reading the same descriptor do not disturb
// each other.
size_t read_file_part(char* buffer, size_t size, size_t count, void* user) {
  auto* reader = static_cast<FileReader*>(user);
  ssize_t got;
  do {
    got = ::pread(reader->fd, buffer, size * count, reader->offset);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return CURL_READFUNC_ABORT;
  reader->offset += got;
  // Bytes going out count as activity: a long upload is not silence.
  reader->transfer->last_activity = std::chrono::steady_clock::now();
  return static_cast<size_t>(got);
}

// Only absolute positions are served; for others libcurl is told that seeking is not possible.
int seek_file_part(void* user, curl_off_t offset, int origin) {
  auto* reader = static_cast<FileReader*>(user);
  if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
  reader->offset = offset;
  return CURL_SEEKFUNC_OK;
}

// The form as libcurl's mime structure; file parts read through `readers`,
// which must outlive the exchange.
std::optional<Mime> build_mime(const Libcurl& libcurl, CURL* curl, const Form& form, Transfer& t,
                               std::vector<std::unique_ptr<FileReader>>& readers) {
  // Owned from the start, so each early return below frees the half-built form.
  Mime mime(libcurl.curl_mime_init(curl));
  if (!mime) return std::nullopt;
  for (const FormPart& part : form.parts()) {
    curl_mimepart* added = libcurl.curl_mime_addpart(mime.get());
    if (!added || libcurl.curl_mime_name(added, part.name.c_str()) != CURLE_OK) return std::nullopt;
    if (part.file_name && libcurl.curl_mime_filename(added, part.file_name->c_str()) != CURLE_OK) return std::nullopt;
    if (!part.content_type.empty() && libcurl.curl_mime_type(added, part.content_type.c_str()) != CURLE_OK)
      return std::nullopt;
    CURLcode rc;
    if (part.file) {
      // Each reader has an allocation of its own: libcurl keeps the raw pointer, while the vector
      // may move its elements as it grows.
      auto reader = std::make_unique<FileReader>(FileReader{part.file->fd(), 0, &t});
      // -1 tells libcurl that the length is unknown, so the part is read until read_file_part
      // answers 0.
      curl_off_t length = part.file->size() ? static_cast<curl_off_t>(*part.file->size()) : -1;
      rc = libcurl.curl_mime_data_cb(added, length, &read_file_part, &seek_file_part, nullptr, reader.get());
      readers.push_back(std::move(reader));
    } else {
      // curl_mime_data copies the bytes at once, whereas a file part is read while the exchange
      // runs.
      rc = libcurl.curl_mime_data(added, part.data.data(), part.data.size());
    }
    if (rc != CURLE_OK) return std::nullopt;
  }
  return mime;
}

Outcome invalid(std::string cause) {
  Outcome out;
  out.kind = Outcome::Kind::kInvalid;
  out.cause = std::move(cause);
  return out;
}

// The checks before the reset turn a request down as kInvalid without touching the handle. After
// it, the handle is given pointers into r and into locals, so both must stay in place until
// curl_easy_perform has returned.
Outcome perform(CURL* curl, const Request& r, const std::function<bool(std::string_view)>* on_piece) {
  const Result<Libcurl>& libcurl = load_libcurl();
  if (!libcurl) return invalid(libcurl.error());
  if (!curl) return invalid(std::string(kNoHandle));
  if (r.url.empty()) return invalid("the request has no URL");
  if (!is_token(r.method)) return invalid("the method is not a token");
  Slist headers;
  for (const auto& [name, value] : r.headers) {
    if (!is_token(name) || holds_line_break(value)) return invalid("header " + name + " is not allowed");
    if (!append(headers, name + ": " + value)) return invalid("out of memory");
  }
  if (holds_line_break(r.content_type)) return invalid("the content type is not allowed");
  if (r.form && r.body) return invalid("the request has both a body and a form");
  if (r.form) {
    for (const FormPart& part : r.form->parts())
      if (holds_line_break(part.content_type))
        return invalid("the content type of part " + part.name + " is not allowed");
  }
  // Without a body no Content-Type goes out at all (libcurl would add a form
  // type to a POST); with one, "Expect:" keeps libcurl from waiting on a
  // 100 Continue that many servers never send. A form brings its own type.
  bool ok = r.form   ? append(headers, "Expect:")
            : r.body ? (r.content_type.empty() || append(headers, "Content-Type: " + r.content_type)) &&
                           append(headers, "Expect:")
                     : append(headers, "Content-Type:");
  if (!ok) return invalid("out of memory");
  // Entries for CURLOPT_RESOLVE, which answer a name lookup with a fixed address. libcurl does not
  // copy the list, so it is kept here until the exchange is over; the same goes for the header
  // list.
  Slist pins;
  for (const auto& pin : r.pins)
    if (!append(pins, pin)) return invalid("out of memory");

  // Drops the options of the previous exchange, and with them its stale pointers, while the handle
  // keeps its live connections for reuse.
  libcurl->curl_easy_reset(curl);
  Transfer t;
  t.request = &r;
  t.on_piece = on_piece;
  char errbuf[CURL_ERROR_SIZE] = {0};
  libcurl->curl_easy_setopt(curl, CURLOPT_CURLU, static_cast<CURLU*>(r.url.native()));
  libcurl->curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, r.schemes.c_str());
  // Redirects are held to the same schemes, so a reply cannot lead to one the request did not
  // allow.
  libcurl->curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, r.schemes.c_str());
  libcurl->curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, r.max_redirects > 0 ? 1L : 0L);
  libcurl->curl_easy_setopt(curl, CURLOPT_MAXREDIRS, r.max_redirects);
  libcurl->curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate names the host that was asked for, on top of the check of its
  // issuer above.
  libcurl->curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!r.ca_bundle.empty()) libcurl->curl_easy_setopt(curl, CURLOPT_CAINFO, r.ca_bundle.c_str());
  if (r.direct) {
    libcurl->curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // The asterisk exempts every host from proxying.
    libcurl->curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  }
  if (pins) libcurl->curl_easy_setopt(curl, CURLOPT_RESOLVE, pins.get());
  // A reused connection opens no new socket, so open_guarded_socket would not see its peer;
  // guarded requests therefore stay off the shared connections.
  if (r.connections && r.connections->native() && !r.public_peers_only)
    libcurl->curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH*>(r.connections->native()));
  if (r.public_peers_only) {
    // The proxy is decided here, not left to libcurl, so that the guard knows
    // whether a connection goes to the target or to the proxy.
    std::optional<std::string> proxy = r.direct ? std::nullopt : environment_proxy(r.url.scheme(), r.url.host());
    if (proxy) {
      if (auto refusal = refused_target(r.url, r.admitted_peers)) {
        Outcome out;
        out.cause = *refusal;
        return out;
      }
      t.proxied = true;
      libcurl->curl_easy_setopt(curl, CURLOPT_PROXY, proxy->c_str());
      libcurl->curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    } else {
      libcurl->curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    libcurl->curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &open_guarded_socket);
    libcurl->curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &t);
  }
  // Keeps libcurl from using signals for its timeouts, since signals affect the whole process and
  // not just the calling thread.
  libcurl->curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  libcurl->curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  libcurl->curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
  libcurl->curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  libcurl->curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
  libcurl->curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  libcurl->curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.limits.connect.count()));
  // Covers the whole exchange, body included; 0 sets no overall limit.
  libcurl->curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(r.limits.total.count()));
  // libcurl leaves on_progress uncalled unless NOPROGRESS is switched off, so that is done only
  // when there is a silence limit or a keep_going to ask.
  if (r.limits.silence.count() > 0 || r.keep_going) {
    libcurl->curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    libcurl->curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
    libcurl->curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  }
  libcurl->curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  if (r.body) {
    // Giving the size keeps libcurl from measuring the body with strlen, so it may contain NUL
    // bytes. CURLOPT_POSTFIELDS does not copy: the body must stay unchanged during the exchange.
    libcurl->curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
    libcurl->curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body->data());
  }
  // Declared before mime and so destroyed after it, because the form points at the readers.
  std::vector<std::unique_ptr<FileReader>> readers;
  std::optional<Mime> mime;
  if (r.form) {
    mime = build_mime(*libcurl, curl, *r.form, t, readers);
    if (!mime) {
      // errbuf ends with this frame, so the handle must let go of it on this early way out too.
      libcurl->curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
      return invalid("the form could not be built");
    }
    libcurl->curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime->get());
  }
  // Setting a body makes a POST; the method is named last so it stays what was asked.
  if (r.form) {
    // CURLOPT_POST would turn the form back into a plain body.
    if (r.method != "POST") libcurl->curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  } else if (r.method == "GET") {
    // CURLOPT_HTTPGET would drop the body, so a GET that has one only gets its method word
    // replaced.
    if (r.body)
      libcurl->curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
    else
      libcurl->curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (r.method == "POST") {
    libcurl->curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // A size of 0 sends an empty body; without it libcurl would ask its read callback for one,
    // which reads standard input by default.
    if (!r.body) libcurl->curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
  } else if (r.method == "HEAD") {
    // With only the method word replaced, libcurl would wait for a body that a HEAD reply never
    // has.
    libcurl->curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    libcurl->curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }

  CURLcode rc = libcurl->curl_easy_perform(curl);
  // The handle must not keep pointers into this frame.
  libcurl->curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  // The form is freed when this function returns, so it is detached from the handle first.
  if (mime) libcurl->curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);

  Outcome out;
  out.status = t.status;
  out.headers = std::move(t.headers);
  using Kind = Outcome::Kind;
  // The Transfer's flags are read before rc: when a callback ends the exchange, libcurl reports
  // just a write error or an abort, which hides the reason.
  if (t.stopped) {
    out.kind = Kind::kStopped;
  } else if (t.too_large) {
    out.kind = Kind::kTooLarge;
    out.declared_too_large = t.declared_too_large;
    out.cause = body_too_large_cause(r.max_body_bytes);
  } else if (t.bad_status) {
    out.kind = Kind::kBadStatus;
    out.body = std::move(t.body);
  } else if (rc == CURLE_OK) {
    out.kind = Kind::kCompleted;
    libcurl->curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    out.body = std::move(t.body);
  } else {
    // kBroken means the final headers were in and the body failed. kUnreachable covers all that
    // fails earlier, including a redirect past the limit, whose headers do not count as final.
    out.kind = t.final_headers_done ? Kind::kBroken : Kind::kUnreachable;
    // The most specific cause wins: libcurl itself knows only that a callback aborted or that no
    // connection was made.
    out.cause = t.went_silent             ? silence_cause(r.limits.silence)
                : !t.refused_peer.empty() ? t.refused_peer
                                          : curl_cause(*libcurl, rc, errbuf);
  }
  return out;
}

}  // namespace

// The name has to be given in lower case, as stored; of repeated headers the first is answered.
std::optional<std::string> Outcome::header(std::string_view lower_name) const {
  for (const auto& [name, value] : headers)
    if (name == lower_name) return value;
  return std::nullopt;
}

// Counts whole seconds, rounded down: 30000 ms reads as "30 seconds".
std::string silence_cause(std::chrono::milliseconds silence) {
  return "no data arrived for " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(silence).count()) +
         " seconds";
}

std::string body_too_large_cause(uint64_t cap) { return "the reply is larger than " + size_text(cap); }

std::string line_too_long_cause(size_t cap) { return "a line of the reply is longer than " + size_text(cap); }

// 404 gives "404 Not Found"; a code without a phrase, such as 299, gets the fixed text for unknown
// ones.
std::string status_with_reason(long code) {
  const char* phrase = reason_phrase(code);
  return std::to_string(code) + " " + (phrase ? phrase : "<unknown status code>");
}

// Takes the three characters after the first space, so "HTTP/1.1 200 OK" and "HTTP/2 200" both
// give 200. A line with another start, or without three digits there, gives nullopt, which is how
// on_header tells a status line from a header.
std::optional<long> read_status_line(std::string_view line) {
  if (line.rfind("HTTP/", 0) != 0) return std::nullopt;
  auto space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view code = line.substr(space + 1, 3);
  if (code.size() != 3) return std::nullopt;
  long value = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

Client::Client() {
  // Without libcurl there is no handle, and every call answers why it could not load.
  if (const Result<Libcurl>& libcurl = load_libcurl()) handle_ = libcurl->curl_easy_init();
}

Client::~Client() {
  // A handle exists only if libcurl was loaded, so the loaded library can be used here without a
  // check.
  if (handle_) load_libcurl()->curl_easy_cleanup(static_cast<CURL*>(handle_));
}

std::string Client::setup_failure() const {
  const Result<Libcurl>& libcurl = load_libcurl();
  return libcurl ? std::string(kNoHandle) : libcurl.error();
}

// The client moved from keeps no handle: its destructor frees nothing, and a later send on it
// answers kInvalid.
Client::Client(Client&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

Client& Client::operator=(Client&& other) noexcept {
  // Without this check, assigning a client to itself would clean up the very handle it is about to
  // keep.
  if (this != &other) {
    if (handle_) load_libcurl()->curl_easy_cleanup(static_cast<CURL*>(handle_));
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

// Without an on_piece the whole body is gathered in the Outcome, and a failing status completes
// like any other.
Outcome Client::send(const Request& request) { return perform(static_cast<CURL*>(handle_), request, nullptr); }

// on_piece runs on the calling thread during the exchange and sees only the body of a successful
// final response; a false answer ends the exchange as kStopped.
Outcome Client::stream(const Request& request, const std::function<bool(std::string_view)>& on_piece) {
  return perform(static_cast<CURL*>(handle_), request, &on_piece);
}

Outcome Client::stream_lines(const Request& request, const std::function<bool(std::string_view)>& on_line) {
  LineSplitter splitter(request.max_line_bytes);
  bool too_long = false;
  Outcome out = stream(request, [&](std::string_view piece) {
    LineSplitter::Fed fed = splitter.feed(piece, on_line);
    // A line that is too long and a false from on_line both stop the stream, which reports
    // kStopped for either; too_long keeps the first case apart.
    too_long = fed == LineSplitter::Fed::kTooLong;
    return fed == LineSplitter::Fed::kMore;
  });
  // An overlong line is relabelled from kStopped to kTooLarge. Otherwise the last line may lack
  // its line break and still sit in the splitter, so it is handed over once the exchange has
  // completed, and a false answer to it also counts as a stop.
  if (too_long) {
    out.kind = Outcome::Kind::kTooLarge;
    out.cause = line_too_long_cause(request.max_line_bytes);
  } else if (out.completed() && !splitter.rest().empty() && !on_line(splitter.rest())) {
    out.kind = Outcome::Kind::kStopped;
  }
  return out;
}

}  // namespace tavorin::http
