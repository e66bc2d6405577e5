/*
 * Accepts loopback connections on one thread and gives each its own thread, which reads a single
 * request, runs the handler and closes the socket. The handler writes through a responder that
 * sends either plain bytes or TLS records. The mutex guards the list of open sockets, which
 * shutdown uses to wake threads blocked on the network. Waiting loops work in 20 ms slices, so a
 * stop is noticed soon even when no client does anything.
 */
#include "testing/cpp/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace tavorin::testing::fakes {
namespace {

// Changes ASCII letters only and ignores the locale, which is enough for header names.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

std::optional<std::string> HttpRequest::header(const std::string& lower_name) const {
  // The map holds lower-case names, so asking for "Content-Type" finds nothing while
  // "content-type" does.
  auto it = headers.find(lower_name);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

bool HttpResponder::send_all(std::string_view bytes) {
  // A send may take only part of the bytes, so the view shrinks until nothing is left. False means
  // the connection can no longer be used.
  while (!bytes.empty()) {
    ssize_t n;
    if (ssl_)
      n = SSL_write(static_cast<SSL*>(ssl_), bytes.data(), static_cast<int>(bytes.size()));
    else
      n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) {
      if (!ssl_ && n < 0 && errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool HttpResponder::head(int status, const std::string& content_type, std::optional<uint64_t> content_length,
                         const std::vector<std::pair<std::string, std::string>>& extra) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
  if (!content_type.empty()) text += "Content-Type: " + content_type + "\r\n";
  // Without a length the body must go out through chunk() and finish_chunks(); with one, through
  // write(). The length is not checked against what is written, so a test can declare more than it
  // sends.
  if (content_length)
    text += "Content-Length: " + std::to_string(*content_length) + "\r\n";
  else
    text += "Transfer-Encoding: chunked\r\n";
  for (const auto& [k, v] : extra) text += k + ": " + v + "\r\n";
  text += "Connection: close\r\n\r\n";
  return send_all(text);
}

bool HttpResponder::write(std::string_view bytes) { return send_all(bytes); }

bool HttpResponder::chunk(std::string_view bytes) {
  // A chunk of size zero marks the end of the body, so an empty piece must not be sent as one.
  if (bytes.empty()) return true;
  char size[32];
  // Chunk sizes are hexadecimal: 26 bytes are announced as "1a". Size, data and line end are
  // joined so that they leave in one send.
  std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  return send_all(std::string(size) + std::string(bytes) + "\r\n");
}

bool HttpResponder::finish_chunks() { return send_all("0\r\n\r\n"); }

bool HttpResponder::reply(int status, const std::string& content_type, const std::string& body) {
  return head(status, content_type, body.size()) && write(body);
}

// The poll doubles as the sleep: a quiet client costs up to 20 ms per round, after which the stop
// flag and the deadline are checked again. A limit of zero returns true without looking at the
// connection.
bool HttpResponder::hold(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (server_.stopping()) return false;
    // The client sends nothing after its request: anything readable (a TLS
    // close alert, the end of the stream) means it has gone.
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, 20) > 0) return false;
  }
  return true;
}

// A step that fails returns early with the port still at -1 and no thread started, which is how
// the caller learns of it.
LoopbackHttpServer::LoopbackHttpServer(const std::string& host, int port, HttpHandler handler,
                                       const std::string& cert_pem, const std::string& key_pem)
    : handler_(std::move(handler)) {
  // A client that hangs up mid-reply must not end the test process.
  signal(SIGPIPE, SIG_IGN);
  // A certificate or key that cannot be loaded ends the setup here, so the server does not fall
  // back to plain HTTP.
  if (!cert_pem.empty()) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, cert_pem.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key_pem.c_str(), SSL_FILETYPE_PEM) != 1) {
      if (ctx) SSL_CTX_free(ctx);
      return;
    }
    ssl_ctx_ = ctx;
  }
  bool v6 = host.find(':') != std::string::npos;
  listen_fd_ = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return;
  int one = 1;
  // Lets a fixed port be bound again while connections of an earlier server are still in
  // TIME_WAIT.
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_storage addr{};
  socklen_t len;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET6, host.c_str(), &a->sin6_addr);
    setsockopt(listen_fd_, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    a->sin_family = AF_INET;
    a->sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host.c_str(), &a->sin_addr);
    len = sizeof *a;
  }
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listen_fd_, 64) != 0) {
    close(listen_fd_);
    listen_fd_ = -1;
    return;
  }
  len = sizeof addr;
  // Reads back the bound address, since for port 0 the system has only now chosen the number. The
  // thread starts last, when the socket and port are set.
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ =
      ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  accept_thread_ = std::thread([this] { accept_loop(); });
}

// The order matters. The flag and the shutdowns come first, so blocked reads and writes return.
// The accept thread is joined before the connection list is walked, because it is the one that
// adds to the list. The joins happen outside the lock, which each connection thread needs to
// finish, and the listening socket and TLS context go once no thread uses them.
LoopbackHttpServer::~LoopbackHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Only shut down here, not closed: the connection's own thread closes the descriptor.
    for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
  }
  stop_cv_.notify_all();
  if (accept_thread_.joinable()) accept_thread_.join();
  for (auto& t : connections_) t.join();
  if (listen_fd_ >= 0) close(listen_fd_);
  if (ssl_ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ssl_ctx_));
}

bool LoopbackHttpServer::wait_for_stop(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The predicate covers a stop that began before the call, which returns true at once.
  return stop_cv_.wait_for(lock, limit, [this] { return stopping_.load(); });
}

void LoopbackHttpServer::accept_loop() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The time limit lets the loop see the stop flag when no client connects.
    if (poll(&p, 1, 20) <= 0) continue;
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // Checked again under the lock: the destructor may have gone through the open sockets since
    // the loop test, and a connection added now would miss its shutdown and hold up the join.
    if (stopping_) {
      close(fd);
      break;
    }
    open_fds_.push_back(fd);
    connections_.emplace_back([this, fd] { serve_connection(fd); });
  }
}

void LoopbackHttpServer::serve_connection(int fd) {
  int one = 1;
  // Sends small writes at once, so pieces the handler writes separately are not held back to be
  // merged.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A client that stays silent for five seconds makes the read fail, so it cannot hold this thread
  // forever.
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  SSL* ssl = nullptr;
  if (ssl_ctx_) {
    ssl = SSL_new(static_cast<SSL_CTX*>(ssl_ctx_));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ssl = nullptr;
      // Descriptor 7 becomes -8, and the cleanup below gets 7 back from -(-8 + 1). Zero becomes
      // -1, so it can be marked too.
      fd = -fd - 1;  // mark failed
    }
  }
  if (fd >= 0) {
    auto read_some = [&](char* buf, size_t n) -> ssize_t {
      return ssl ? SSL_read(ssl, buf, static_cast<int>(n)) : recv(fd, buf, n, 0);
    };
    std::string data;
    char buf[16384];
    size_t header_end = std::string::npos;
    // Reads until the blank line that ends the headers. If the client closes or goes quiet first,
    // no handler runs and the connection is closed without a reply.
    while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = read_some(buf, sizeof buf);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
    }
    if (header_end != std::string::npos) {
      HttpRequest req;
      std::string head = data.substr(0, header_end);
      // Drops the headers and the four bytes of the blank line; what remains is the part of the
      // body that arrived with them.
      data.erase(0, header_end + 4);
      size_t line_end = head.find("\r\n");
      std::string request_line = head.substr(0, line_end);
      // For "GET /api/tags HTTP/1.1" the spaces are at 3 and 13, so the target is the 9 characters
      // from position 4.
      size_t s1 = request_line.find(' '), s2 = request_line.rfind(' ');
      req.method = request_line.substr(0, s1);
      req.target = request_line.substr(s1 + 1, s2 - s1 - 1);
      size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
      while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
          std::string value = line.substr(colon + 1);
          // Strips leading spaces; a value of nothing but spaces becomes empty, as npos then
          // erases all of it. If a header is repeated, the last one is kept.
          value.erase(0, value.find_first_not_of(' '));
          req.headers[lower(line.substr(0, colon))] = value;
        }
        pos = end + 2;
      }
      // A request without this header is taken to have no body.
      size_t length = req.header("content-length") ? std::stoull(*req.header("content-length")) : 0;
      while (data.size() < length) {
        ssize_t n = read_some(buf, sizeof buf);
        // If the body breaks off early, the handler still runs with what has arrived.
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
      }
      req.body = data.substr(0, length);
      // The responder borrows the socket and TLS state, so the handler must not keep it after
      // returning.
      HttpResponder responder(*this, fd, ssl);
      handler_(req, responder);
    }
  }
  if (ssl) {
    // Sends the TLS close alert before the socket goes, so the client can tell a finished stream
    // from a cut one.
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  int real_fd = fd >= 0 ? fd : -(fd + 1);
  // Removing and closing under one lock keeps the destructor from shutting down a descriptor
  // number that has already been closed and reused.
  std::lock_guard lock(mutex_);
  std::erase(open_fds_, real_fd);
  close(real_fd);
}

}  // namespace tavorin::testing::fakes
