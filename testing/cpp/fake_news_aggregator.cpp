/*
 * Fills in FeedPage values for HTML, JSON and RSS answers and hands them to the wrapped feed
 * server, which does the serving, locking and recording.
 */
#include "testing/cpp/fake_news_aggregator.h"

namespace tavorin::testing::fakes {

void FakeNewsAggregator::page(const std::string& path, const std::string& html) {
  FeedPage page;
  page.content_type = "text/html; charset=utf-8";
  page.body = html;
  server_.page(path, page);
}

void FakeNewsAggregator::resolution_answer(const std::string& text, int status) {
  FeedPage page;
  page.status = status;
  page.content_type = "application/json; charset=utf-8";
  page.body = text;
  server_.page(kResolutionRpcPath, page);
}

// The query joins the key unescaped and must match the request target exactly, so pass it encoded,
// as in "a%20b".
void FakeNewsAggregator::search_feed(const std::string& query, const std::string& rss) {
  FeedPage page;
  page.body = rss;
  server_.page("/rss/search?q=" + query, page);
}

std::vector<std::string> FakeNewsAggregator::resolution_bodies() {
  std::vector<std::string> bodies;
  for (const auto& request : server_.requests())
    if (request.method == "POST" && request.target == kResolutionRpcPath) bodies.push_back(request.body);
  return bodies;
}

}  // namespace tavorin::testing::fakes
