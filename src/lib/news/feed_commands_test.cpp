/*
 * Exercises fetch_feed and the two feed commands against local servers, covering body limits,
 * encodings, redirects, TLS, refused peers and schemes, a proxy and the time limit. The servers
 * listen on loopback, which the fetch refuses by default, so most tests pass settings that admit a
 * single server and treat the others as forbidden. Tests that change environment variables clear
 * them again, since the variables are shared by the whole process.
 */
#include "lib/news/feed_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/outbound_guard.h"
#include "testing/cpp/fake_feed_server.h"
#include "testing/cpp/reply_checks.h"

namespace tavorin::lib::news {
namespace {

using testing::fakes::FakeFeedServer;
using testing::fakes::FeedPage;

constexpr char kRss[] = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title></channel></rss>";

// `chunked` selects how the body is sent, so the size limit can be tried both with and without
// chunked transfer.
FeedPage body_page(std::string body, bool chunked = false) {
  FeedPage page;
  page.body = std::move(body);
  page.chunked = chunked;
  return page;
}

FeedPage status_page(int status, std::string body = "") {
  FeedPage page;
  page.status = status;
  page.body = std::move(body);
  return page;
}

FeedPage redirect_to(std::string location) {
  FeedPage page;
  page.status = 302;
  page.location = std::move(location);
  return page;
}

// Admission covers one address with one port; another port on the same address stays refused.
FetchSettings admitting(const FakeFeedServer& server) { return {server.ca_bundle(), {server.peer()}}; }

// A long body is named by its size and ends, so a failure stays readable.
std::string shown(const std::string& body) {
  // Expected texts go through this function too, so for long bodies the comparison covers the size
  // and the ten bytes at each end.
  if (body.size() <= 200) return body;
  return std::to_string(body.size()) + " bytes " + body.substr(0, 10) + "…" + body.substr(body.size() - 10);
}

std::string answer_of(const Result<std::string>& got) { return got.ok() ? "OK:" + shown(got.value()) : got.error(); }

// Makes a body of exactly n bytes: for n = 10, "<rss>" is filled up to 9 bytes with four x and the
// closing ">" makes 10. Below 6 the opening tag would be cut short.
std::string text_of_size(size_t n) {
  std::string body = "<rss>";
  body.resize(n - 1, 'x');
  return body + ">";
}

TEST(FetchFeed, AnswersFixturesAsTheFeedRulesSay) {
  FakeFeedServer server;
  ASSERT_TRUE(server.ready());
  // These two sizes sit on either side of the limit; each is served plain and chunked, and the
  // verdict must not depend on the transfer.
  const std::string exact = text_of_size(kPageBodyLimit);
  const std::string over = text_of_size(kPageBodyLimit + 1);
  server.page("/feed.xml", body_page(kRss));
  server.page("/exact", body_page(exact));
  server.page("/exact-chunked", body_page(exact, true));
  server.page("/over", body_page(over));
  server.page("/over-chunked", body_page(over, true));
  server.page("/204", status_page(204));
  // A 304 has no location to follow, so it must surface as a failed status and not as an empty
  // feed.
  server.page("/304", status_page(304));
  server.page("/404", status_page(404, "gone"));
  // The byte e9 followed by "<" is not valid UTF-8; the body is refused, not repaired.
  server.page("/latin1", body_page("<rss><title>Caf\xe9</title></rss>"));
  server.page("/bom", body_page("\xEF\xBB\xBF<rss/>"));
  // Both the status and the encoding are wrong here, and the expected answer shows that the status
  // is reported.
  server.page("/invalid-utf8-404", status_page(404, "\xff\xfe"));
  // With the limit at 5, "/hops/5" still arrives at the feed and "/hops/6" is one redirect too
  // many.
  server.redirect_chain(6, body_page(kRss));
  struct Case {
    const char* path;
    std::string answer;
  } cases[] = {
      {"/feed.xml", std::string("OK:") + kRss},
      {"/exact", "OK:" + shown(exact)},
      {"/exact-chunked", "OK:" + shown(exact)},
      {"/over", kFeedTooLarge},
      {"/over-chunked", kFeedTooLarge},
      {"/204", "OK:"},
      {"/304", "Feed request failed with status 304 Not Modified"},
      {"/404", "Feed request failed with status 404 Not Found"},
      {"/invalid-utf8-404", "Feed request failed with status 404 Not Found"},
      {"/latin1", kFeedNotUtf8},
      {"/bom", "OK:\xEF\xBB\xBF<rss/>"},
      {"/hops/5", std::string("OK:") + kRss},
      {"/hops/6", "Could not fetch RSS feed: too many redirects (more than 5)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answer_of(fetch_feed(server.base_url() + c.path, admitting(server))), c.answer) << c.path;
}

TEST(FetchFeed, SendsOnlyTheFeedAcceptHeaderOverVerifiedTls) {
  FakeFeedServer server(/*tls=*/true);
  ASSERT_TRUE(server.ready());
  server.page("/feed.xml", body_page(kRss));
  EXPECT_EQ(answer_of(fetch_feed(server.base_url() + "/feed.xml", admitting(server))), std::string("OK:") + kRss);
  auto requests = server.requests();
  // The header checks below read requests[0], so there must be exactly one.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("accept"), kFeedAccept);
  // nullopt means that the header was not sent at all, so nothing beyond the wanted Accept value
  // describes the client.
  EXPECT_EQ(requests[0].header("user-agent"), std::nullopt);
  EXPECT_EQ(requests[0].header("accept-encoding"), std::nullopt);
  EXPECT_EQ(requests[0].header("cookie"), std::nullopt);

  // Without the test's authority the same server is not trusted.
  auto untrusted = fetch_feed(server.base_url() + "/feed.xml", {"", {server.peer()}});
  ASSERT_FALSE(untrusted.ok());
  // Only the start is compared; the rest is the cause reported for the failed TLS connection.
  EXPECT_EQ(untrusted.error().rfind("Could not fetch RSS feed: ", 0), 0u) << untrusted.error();
}

TEST(FetchFeed, RefusesEveryPeerThatIsNotPublicOrAdmitted) {
  FakeFeedServer server;
  // Shares its address with `server` and differs only in port, which shows that the port counts
  // for admission.
  FakeFeedServer other_port;
  FakeFeedServer second_loopback(false, "127.0.0.3");
  FakeFeedServer v6_loopback(false, "::1");
  // v6_loopback is not required to be ready: its case expects a refusal before any connection, so
  // it needs no listener.
  ASSERT_TRUE(server.ready() && other_port.ready() && second_loopback.ready());
  for (auto* s : {&server, &other_port, &second_loopback, &v6_loopback}) s->page("/feed.xml", body_page(kRss));
  // The first hop is admitted and the second is not, so the peer check must be repeated for each
  // redirect.
  server.page("/to-third", redirect_to(second_loopback.base_url() + "/feed.xml"));
  const FetchSettings settings = admitting(server);
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string url;
    std::string answer;
  } cases[] = {
      {"http://127.0.0.2:" + port + "/feed.xml",
       "Could not fetch RSS feed: 127.0.0.2:" + port + " is not a public internet address"},
      {other_port.base_url() + "/feed.xml",
       "Could not fetch RSS feed: " + other_port.peer() + " is not a public internet address"},
      {"http://[::1]:" + std::to_string(v6_loopback.port()) + "/feed.xml",
       "Could not fetch RSS feed: [::1]:" + std::to_string(v6_loopback.port()) + " is not a public internet address"},
      {"http://0x7f.0.0.1:" + std::to_string(other_port.port()) + "/feed.xml",
       "Could not fetch RSS feed: " + other_port.peer() + " is not a public internet address"},
      {server.base_url() + "/to-third",
       "Could not fetch RSS feed: " + second_loopback.peer() + " is not a public internet address"},
      {server.base_url() + "/feed.xml", std::string("OK:") + kRss},
  };
  for (const auto& c : cases) EXPECT_EQ(answer_of(fetch_feed(c.url, settings)), c.answer) << c.url;
  // Zero requests prove that the refusal came before anything was sent, not after an answer was
  // thrown away.
  EXPECT_EQ(other_port.request_count(), 0u);
  EXPECT_EQ(second_loopback.request_count(), 0u);
  EXPECT_EQ(v6_loopback.request_count(), 0u);
}

TEST(FetchFeed, RefusesOtherSchemesTypedOrRedirectedWithOneAuditLineEach) {
  FakeFeedServer server;
  ASSERT_TRUE(server.ready());
  // Redirect targets go through the same scheme check as a typed address and use the same label,
  // so both produce the same audit line; only the returned sentence differs.
  server.page("/to-ftp", redirect_to("ftp://files.test/feed.xml"));
  server.page("/to-file", redirect_to("file:///etc/passwd"));
  server.page("/to-mailto", redirect_to("mailto:someone@news.test"));
  const std::string refused = "Only http and https URLs are supported.";
  struct Case {
    std::string url;
    std::string answer;
    // The text expected after the fixed prefix, or empty when no line may appear. In the case with
    // a line break the break must show as \x0a, which keeps the forged part on the same line.
    std::string audit;
  } cases[] = {
      {"ftp://files.test/feed.xml", "Could not parse feed URL: " + refused, "ftp://files.test/feed.xml"},
      {"file:///etc/passwd", "Could not parse feed URL: " + refused, "file:///etc/passwd"},
      {"mailto:someone@news.test", "Could not parse feed URL: " + refused, "mailto:someone@news.test"},
      {"ftp://a.test/x\n[security] forged", "Could not parse feed URL: " + refused,
       "ftp://a.test/x\\x0a[security] forged"},
      {server.base_url() + "/to-ftp", "Could not fetch RSS feed: redirect refused: " + refused,
       "ftp://files.test/feed.xml"},
      {server.base_url() + "/to-file", "Could not fetch RSS feed: redirect refused: " + refused, "file:///etc/passwd"},
      {server.base_url() + "/to-mailto", "Could not fetch RSS feed: redirect refused: " + refused,
       "mailto:someone@news.test"},
      {"news.test/feed.xml", "Could not parse feed URL: Could not parse feed URL: relative URL without a base", ""},
      {"https://", "Could not parse feed URL: URL host is required.", ""},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    std::string answer = answer_of(fetch_feed(c.url, admitting(server)));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer) << c.url;
    EXPECT_EQ(err, c.audit.empty() ? "" : "[security] blocked non-http(s) feed URL: " + c.audit + "\n") << c.url;
  }
}

TEST(FetchFeed, CommandAnswersTheDocumentAndAdmitsPeersFromTheEnvironment) {
  FakeFeedServer server;
  ASSERT_TRUE(server.ready());
  server.page("/feed.xml", body_page(kRss));
  testing::TestApp test;
  const Json args = {{"url", server.base_url() + "/feed.xml"}};
  // Cleared first, so that the loopback server is refused and the later success can be credited to
  // the variable.
  unsetenv(http::kAdmittedPeersVariable);
  EXPECT_EQ(testing::error_of(testing::call_registered(test.app, "fetch_rss_feed", args)),
            "Could not fetch RSS feed: " + server.peer() + " is not a public internet address");
  // Two entries with a space after the comma: the server is the second one, so the list must be
  // split and the blank ignored.
  setenv(http::kAdmittedPeersVariable, ("192.0.2.1:80, " + server.peer()).c_str(), 1);
  EXPECT_EQ(testing::value_of(testing::call_registered(test.app, "fetch_rss_feed", args)), Json(kRss));
  unsetenv(http::kAdmittedPeersVariable);
  // The missing argument is reported by name, before any address is looked at.
  EXPECT_EQ(testing::error_of(testing::call_registered(test.app, "fetch_rss_feed", Json::object())),
            "invalid args `url` for command `fetch_rss_feed`: command fetch_rss_feed missing required key url");
}

// Behind a proxy the connection goes to the proxy, so the target's own
// addresses are checked before anything is sent.
TEST(FetchFeed, BehindAProxyChecksTheTargetsAddressesFirst) {
  FakeFeedServer proxy;
  ASSERT_TRUE(proxy.ready());
  // The admitted target stands for a public one; nothing listens there, so
  // only the proxy can answer for it.
  proxy.page("http://127.0.0.5:9/feed.xml", body_page(kRss));
  setenv("http_proxy", proxy.base_url().c_str(), 1);
  // Both spellings are cleared because either could exempt the target from the proxy and make the
  // test connect to it directly.
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  // Only the target is admitted. The proxy's own loopback address is not listed, yet the second
  // fetch is expected to go through it.
  const FetchSettings settings{"", {"127.0.0.5:9"}};
  auto refused = fetch_feed("http://127.0.0.2/feed.xml", settings);
  auto proxied = fetch_feed("http://127.0.0.5:9/feed.xml", settings);
  // Removed before the checks, so that a failed assertion cannot leave the proxy set for later
  // tests.
  unsetenv("http_proxy");
  EXPECT_EQ(answer_of(refused), "Could not fetch RSS feed: 127.0.0.2:80 is not a public internet address");
  EXPECT_EQ(answer_of(proxied), std::string("OK:") + kRss);
  auto requests = proxy.requests();
  // One request for two fetches: the refused target never reached the proxy.
  ASSERT_EQ(requests.size(), 1u);
  // A proxy is sent the full URL as its request target, which is also why the page above is
  // registered under one.
  EXPECT_EQ(requests[0].target, "http://127.0.0.5:9/feed.xml");
}

// A feed that has not finished arriving after 15 seconds is given up.
TEST(FetchFeed, GivesUpABodyStillArrivingAfterFifteenSeconds) {
  FakeFeedServer server;
  ASSERT_TRUE(server.ready());
  // At one byte every 500 ms these 40 bytes would take about 20 seconds, well past the limit of
  // 15. The test therefore runs for about as long as the limit.
  FeedPage slow = body_page(std::string(40, 'x'));
  slow.trickle = std::chrono::milliseconds(500);
  server.page("/slow", slow);
  auto got = fetch_feed(server.base_url() + "/slow", admitting(server));
  ASSERT_FALSE(got.ok());
  // The reading error is expected, not the fetching one, because the response had already begun
  // when time ran out.
  EXPECT_EQ(got.error().rfind("Could not read RSS feed response: ", 0), 0u) << got.error();
}

// The page builds its search feeds on the host the core is set to, so a test's
// fake aggregator is the one asked and the public host only by default.
TEST(FetchFeed, AnswersTheAggregatorSearchAddressOfTheHostSetting) {
  testing::TestApp test;
  unsetenv(kAggregatorHostVariable);
  EXPECT_EQ(testing::value_of(testing::call_registered(test.app, "get_news_aggregator_search_url", Json::object())),
            Json("https://news.google.com/rss/search"));
  // The port is part of the setting and must be kept in the address.
  setenv(kAggregatorHostVariable, "127.0.0.1:8443", 1);
  EXPECT_EQ(testing::value_of(testing::call_registered(test.app, "get_news_aggregator_search_url", Json::object())),
            Json("https://127.0.0.1:8443/rss/search"));
  unsetenv(kAggregatorHostVariable);
}

}  // namespace
}  // namespace tavorin::lib::news
