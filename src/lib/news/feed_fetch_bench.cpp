// Cost of fetch_rss_feed for a 1.4 MB feed from a loopback server, beside a
// bare HTTP client GET of the same document with a fresh client each time (the
// least any fetch must do). What fetch_rss_feed adds is the address check, the
// guard on the opened socket, the body cap and the UTF-8 check; it should stay
// within 1.2 times the reference.
#include <benchmark/benchmark.h>

#include <string>

#include "common/http_client.h"
#include "lib/news/feed_commands.h"
#include "testing/cpp/fake_feed_server.h"

namespace tavorin::lib::news {
namespace {

constexpr size_t kFeedBytes = 1'400'000;

testing::fakes::FakeFeedServer& feed_server() {
  static testing::fakes::FakeFeedServer* server = [] {
    auto* s = new testing::fakes::FakeFeedServer();
    std::string item = "<item><title>Solar panels in a cold spring</title><link>https://news.test/a</link></item>\n";
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>";
    while (body.size() + item.size() + 20 < kFeedBytes) body += item;
    body += "</channel></rss>";
    body.resize(kFeedBytes, ' ');
    testing::fakes::FeedPage page;
    page.body = body;
    s->page("/feed.xml", page);
    return s;
  }();
  return *server;
}

void BM_FetchRssFeed(benchmark::State& state) {
  auto& server = feed_server();
  FetchSettings settings{"", {server.peer()}};
  const std::string url = server.base_url() + "/feed.xml";
  for (auto _ : state) {
    auto got = fetch_feed(url, settings);
    if (!got.ok() || got->size() != kFeedBytes) state.SkipWithError("the feed was not fetched");
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFeedBytes));
}
BENCHMARK(BM_FetchRssFeed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceBareClientGet(benchmark::State& state) {
  auto& server = feed_server();
  auto url = http::Url::parse(server.base_url() + "/feed.xml");
  for (auto _ : state) {
    http::Client client;
    http::Request request;
    request.url = *url;
    request.schemes = "http";
    request.direct = true;
    http::Outcome got = client.send(request);
    if (!got.completed() || got.body.size() != kFeedBytes) state.SkipWithError("the feed was not fetched");
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFeedBytes));
}
BENCHMARK(BM_ReferenceBareClientGet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavorin::lib::news
