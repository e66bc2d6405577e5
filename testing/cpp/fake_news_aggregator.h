// A loopback stand-in for the news aggregator, over TLS with a certificate
// authority made for the test: article pages, the link-resolution RPC (whose
// form bodies it records), canonical pages and the RSS search feed. The code
// under test reaches it through the aggregator-host setting ("127.0.0.1:<port>").
#pragma once

#include <string>
#include <vector>

#include "testing/cpp/fake_feed_server.h"

namespace tavorin::testing::fakes {

inline constexpr char kResolutionRpcPath[] = "/_/DotsSplashUi/data/batchexecute?rpcids=Fbv4je";

class FakeNewsAggregator {
 public:
  FakeNewsAggregator() : server_(/*tls=*/true) {}

  bool ready() const { return server_.ready(); }
  std::string authority() const { return server_.peer(); }  // the aggregator-host setting
  std::string base_url() const { return server_.base_url(); }
  std::string ca_bundle() const { return server_.ca_bundle(); }
  int port() const { return server_.port(); }

  void page(const std::string& path, const std::string& html);
  void page(const std::string& path, FeedPage page) { server_.page(path, std::move(page)); }
  // The RPC's answer to every request.
  void resolution_answer(const std::string& text, int status = 200);
  // /rss/search?q=<query>, answered with the RSS text.
  void search_feed(const std::string& query, const std::string& rss);

  // The bodies of the RPC requests received, in order, and every request.
  std::vector<std::string> resolution_bodies();
  std::vector<HttpRequest> requests() { return server_.requests(); }

 private:
  FakeFeedServer server_;
};

}  // namespace tavorin::testing::fakes
