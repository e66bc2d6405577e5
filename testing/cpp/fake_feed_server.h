// A loopback stand-in for the web servers feeds are read from, plain or over
// TLS (a certificate authority made for the test). Pages are set per path: a
// body sent with its length or in chunks, a status, a redirect, a body that
// trickles for longer than any fetch may take. Every request is recorded.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testing/cpp/loopback_http_server.h"

namespace tavorin::testing::fakes {

struct FeedPage {
  int status = 200;
  std::string content_type = "application/rss+xml";
  std::string body;
  bool chunked = false;                  // no Content-Length: the size is only counted
  std::optional<std::string> location;   // a redirect to this address
  std::chrono::milliseconds trickle{0};  // pause between single body bytes
};

class FakeFeedServer {
 public:
  // host: a loopback address ("127.0.0.1", "127.0.0.3", "::1").
  explicit FakeFeedServer(bool tls = false, const std::string& host = "127.0.0.1");
  ~FakeFeedServer();

  bool ready() const { return port_ > 0; }
  int port() const { return port_; }
  std::string base_url() const;  // "http://127.0.0.1:<port>" or https
  std::string peer() const;      // "127.0.0.1:<port>", for the admitted peers
  std::string ca_bundle() const { return (dir_ / "ca.pem").string(); }

  void page(const std::string& path, FeedPage page);
  // /hops/N redirects to /hops/N-1 ... /hops/0, which serves `last`.
  void redirect_chain(int hops, const FeedPage& last);

  std::vector<HttpRequest> requests();
  size_t request_count();

 private:
  void serve(const HttpRequest& request, HttpResponder& out);
  std::string host_;
  bool tls_;
  std::filesystem::path dir_;
  std::mutex mutex_;
  std::map<std::string, FeedPage> pages_;
  std::vector<HttpRequest> requests_;
  std::unique_ptr<LoopbackHttpServer> server_;  // last: stops before the state above goes
  int port_ = 0;
};

}  // namespace tavorin::testing::fakes
