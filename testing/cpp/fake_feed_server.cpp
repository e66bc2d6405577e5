/*
 * Serves pages from a map keyed by the whole request target, query included, and keeps a copy of
 * each request, also of those answered 404. Tests fill the map with page() or redirect_chain()
 * while the handler reads it on the server's side, so mutex_ guards both the map and the log.
 * Certificates are made only for TLS; a plain server gets empty paths.
 */
#include "testing/cpp/fake_feed_server.h"

#include <stdlib.h>

#include "testing/cpp/test_certificates.h"

namespace tavorin::testing::fakes {

namespace fs = std::filesystem;

FakeFeedServer::FakeFeedServer(bool tls, const std::string& host) : host_(host), tls_(tls) {
  std::string cert, key;
  if (tls) {
    std::string pattern = (fs::temp_directory_path() / "tavorin-fake-feeds-XXXXXX").string();
    // Returning early leaves port_ at 0, so ready() is false.
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    if (!make_test_certificates(dir_)) return;
    cert = (dir_ / "server.pem").string();
    key = (dir_ / "server.key").string();
  }
  server_ = std::make_unique<LoopbackHttpServer>(
      host, 0, [this](const HttpRequest& request, HttpResponder& out) { serve(request, out); }, cert, key);
  port_ = server_->port();
}

FakeFeedServer::~FakeFeedServer() {
  server_.reset();
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string FakeFeedServer::peer() const {
  // An IPv6 address needs brackets to keep its colons apart from the port: "::1" with port 8080
  // gives "[::1]:8080".
  std::string address = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
  return address + ":" + std::to_string(port_);
}

std::string FakeFeedServer::base_url() const { return std::string(tls_ ? "https://" : "http://") + peer(); }

void FakeFeedServer::page(const std::string& path, FeedPage page) {
  std::lock_guard lock(mutex_);
  pages_[path] = std::move(page);
}

// The client starts at the highest number. With hops = 2, /hops/2 leads to /hops/1 and that to
// /hops/0, two redirects before `last`; with 0 only /hops/0 is set.
void FakeFeedServer::redirect_chain(int hops, const FeedPage& last) {
  page("/hops/0", last);
  for (int i = 1; i <= hops; ++i) {
    FeedPage hop;
    hop.status = 302;
    hop.location = "/hops/" + std::to_string(i - 1);
    page("/hops/" + std::to_string(i), hop);
  }
}

std::vector<HttpRequest> FakeFeedServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t FakeFeedServer::request_count() {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void FakeFeedServer::serve(const HttpRequest& request, HttpResponder& out) {
  FeedPage page;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    auto it = pages_.find(request.target);
    if (it == pages_.end()) {
      out.reply(404, "text/plain", "no such feed");
      return;
    }
    page = it->second;
  }
  // The location is sent as given, so it can be a path here or a full address elsewhere. It wins
  // over trickle, and trickle over chunked.
  if (page.location) {
    out.head(page.status, "text/plain", 0, {{"Location", *page.location}});
    return;
  }
  if (page.trickle.count() > 0) {
    // The pause follows each byte, so 100 bytes at 50 ms take about 5 seconds.
    if (!out.head(page.status, page.content_type, page.body.size())) return;
    for (char c : page.body)
      if (!out.write(std::string_view(&c, 1)) || !out.hold(page.trickle)) return;
    return;
  }
  if (page.chunked) {
    if (!out.head(page.status, page.content_type, std::nullopt)) return;
    for (size_t at = 0; at < page.body.size(); at += 65536)
      if (!out.chunk(std::string_view(page.body).substr(at, 65536))) return;
    out.finish_chunks();
    return;
  }
  out.reply(page.status, page.content_type, page.body);
}

}  // namespace tavorin::testing::fakes
