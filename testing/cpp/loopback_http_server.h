// A small HTTP/1.1 server on a loopback address for fake peers, plain or over
// TLS. One request per connection, each on its own thread; the handler writes
// the reply itself, so a test controls every byte and every pause: separate
// writes (TCP_NODELAY), chunked pieces, a declared length that is never sent,
// a connection that stalls or breaks off.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavorin::testing::fakes {

struct HttpRequest {
  std::string method;
  std::string target;                          // path and query as sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::optional<std::string> header(const std::string& lower_name) const;
};

class LoopbackHttpServer;

class HttpResponder {
 public:
  // The status line and headers; `content_length` nullopt means chunked.
  bool head(int status, const std::string& content_type, std::optional<uint64_t> content_length,
            const std::vector<std::pair<std::string, std::string>>& extra = {});
  // Raw bytes of a length-delimited body.
  bool write(std::string_view bytes);
  // One chunk of a chunked body, and the closing empty chunk.
  bool chunk(std::string_view bytes);
  bool finish_chunks();
  // A complete reply in one go.
  bool reply(int status, const std::string& content_type, const std::string& body);
  // Waits up to `limit`; false as soon as the server stops or the client has
  // closed the connection.
  bool hold(std::chrono::milliseconds limit);

 private:
  friend class LoopbackHttpServer;
  HttpResponder(LoopbackHttpServer& server, int fd, void* ssl) : server_(server), fd_(fd), ssl_(ssl) {}
  bool send_all(std::string_view bytes);
  LoopbackHttpServer& server_;
  int fd_;
  void* ssl_;
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponder&)>;

class LoopbackHttpServer {
 public:
  // host "127.0.0.1" or "::1"; port 0 lets the system choose. With a
  // certificate and key (PEM files) it speaks TLS.
  LoopbackHttpServer(const std::string& host, int port, HttpHandler handler, const std::string& cert_pem = "",
                     const std::string& key_pem = "");
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }  // <= 0 when it could not listen
  bool stopping() const { return stopping_; }
  // Sleeps up to `limit`; true when the server began to stop meanwhile.
  bool wait_for_stop(std::chrono::milliseconds limit);

 private:
  void accept_loop();
  void serve_connection(int fd);
  HttpHandler handler_;
  int listen_fd_ = -1;
  int port_ = -1;
  void* ssl_ctx_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable stop_cv_;
  std::thread accept_thread_;
  std::vector<std::thread> connections_;
  std::vector<int> open_fds_;
};

}  // namespace tavorin::testing::fakes
