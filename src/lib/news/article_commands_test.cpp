/*
 * Runs fetch_article against two local servers, one playing the aggregator over TLS and one the
 * publisher, and compares the outcome as a single line of text. The tests cover the RPC route,
 * each later fallback, the refusals that concern the requested page itself, and the registered
 * command with its settings taken from the environment. Each test builds its own Peers and must
 * see ready() before using its addresses.
 */
#include "lib/news/article_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/base64.h"
#include "common/outbound_guard.h"
#include "testing/cpp/fake_news_aggregator.h"
#include "testing/cpp/reply_checks.h"

namespace tavorin::lib::news {
namespace {

using testing::fakes::FakeFeedServer;
using testing::fakes::FakeNewsAggregator;
using testing::fakes::FeedPage;

FeedPage html_page(std::string html, int status = 200) {
  FeedPage page;
  page.status = status;
  page.content_type = "text/html; charset=utf-8";
  page.body = std::move(html);
  return page;
}

// The target may be relative, as in "/moved-here", or absolute with any scheme, which the refusal
// test uses.
FeedPage redirect_to(std::string location) {
  FeedPage page;
  page.status = 301;
  page.location = std::move(location);
  return page;
}

// Builds an article id from raw bytes as unpadded URL-safe base64. The bytes fb ff encode to
// "+/8=", which becomes "-_8"; a '/' left in place would split the id into two path segments.
std::string article_id_of(const std::string& bytes) {
  std::string id = base64_encode(bytes);
  for (char& c : id) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!id.empty() && id.back() == '=') id.pop_back();
  return id;
}

// The aggregator over TLS on 127.0.0.1 and a publisher on 127.0.0.2, both
// admitted; nothing else is.
struct Peers {
  FakeNewsAggregator h;
  FakeFeedServer publisher{false, "127.0.0.2"};
  bool ready() const { return h.ready() && publisher.ready(); }
  ArticleSettings settings() const {
    return {{h.ca_bundle(), {h.authority(), publisher.peer()}}, {"127.0.0.1", h.port()}};
  }
  std::string pub(const std::string& path) const { return publisher.base_url() + path; }
  // The publisher address as the RPC answer escapes it.
  std::string escaped_pub(const std::string& path) const {
    std::string text = pub(path), out;
    for (char c : text) out += c == '/' ? std::string("\\/") : c == '=' ? std::string("\\u003d") : std::string(1, c);
    return out;
  }
};

// Folds both outcomes into one string for the tables. An article without a page ends in " | " with
// nothing after it, which differs from an error starting with "ERR ".
std::string answer_of(const Result<FetchedArticle>& got) {
  return got.ok() ? got->final_url + " | " + got->html : "ERR " + got.error();
}

// Carries both attributes the RPC step needs; a page missing either one never leads to a request.
constexpr char kSigned[] = R"(<c-wiz data-n-a-sg="AbC_-9" data-n-a-ts="1700000000"></c-wiz>)";

TEST(FetchArticle, ResolvesAnAggregatorPageThroughTheRpcToThePublisher) {
  Peers peers;
  ASSERT_TRUE(peers.ready());
  peers.h.page("/rss/articles/CBMiAbc", std::string("<html>") + kSigned + "</html>");
  peers.h.resolution_answer(R"()]}'

[["wrb.fr","Fbv4je","[\"garturlres\",\")" +
                            peers.escaped_pub("/story?id=7") + R"(\",1]",null,null,null,"generic"]])");
  peers.publisher.page("/story?id=7", html_page("<p>the story</p>"));

  // The page has no canonical link and its id is a short made-up one, so the publisher's story can
  // only come from the RPC answer.
  auto got = fetch_article(peers.h.base_url() + "/rss/articles/CBMiAbc", peers.settings());
  EXPECT_EQ(answer_of(got), peers.pub("/story?id=7") + " | <p>the story</p>");
  auto bodies = peers.h.resolution_bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0], batchexecute_body("CBMiAbc", "1700000000", "AbC_-9"));
  for (const auto& request : peers.h.requests()) {
    // The GET for the article page is skipped; the headers below belong to the RPC alone.
    if (request.method != "POST") continue;
    EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded;charset=UTF-8");
    EXPECT_EQ(request.header("referer"), "https://" + peers.h.authority() + "/");
    // The empty value set in the request must lead to no Accept header at all, not to a blank one.
    EXPECT_EQ(request.header("accept"), std::nullopt);
  }
}

TEST(FetchArticle, FallsBackFromStepToStepAsEachFails) {
  Peers peers;
  ASSERT_TRUE(peers.ready());
  const std::string h = peers.h.base_url();
  const std::string canonical = R"(<link rel="canonical" href=")" + peers.pub("/canonical") + R"(">)";
  const std::string back_to_h = R"(<link rel="canonical" href=")" + h + R"(/elsewhere">)";
  // Two addresses lie in these bytes, the aggregator's first. The expected answer is the second,
  // so decoding has to pass over the one that leads back.
  const std::string decoded_id = article_id_of("\x08\x13" + h + "/x\x01" + peers.pub("/decoded") + "\x02");
  // No page is registered at "/missing", so the candidate is found but its fetch fails.
  const std::string failing_id = article_id_of("\x08" + peers.pub("/missing") + "\x02");
  // This answer serves the whole table, so no case can succeed through the RPC, and a case with a
  // proper signature must move on to the canonical link.
  peers.h.resolution_answer("no marker here");
  peers.publisher.page("/canonical", html_page("canonical page"));
  peers.publisher.page("/decoded", html_page("decoded page"));
  peers.publisher.page("/moved", redirect_to("/moved-here"));
  peers.publisher.page("/moved-here", html_page("moved page"));
  struct Case {
    std::string name;
    std::string path;
    std::string page;
    std::string answer;
  } cases[] = {
      {"no signature: the canonical link", "/read/CBMi1", canonical, peers.pub("/canonical") + " | canonical page"},
      {"a quote in the signature: no RPC, the canonical link", "/read/CBMi2",
       R"(<c data-n-a-sg="Ab&quot;]" data-n-a-ts="1700000000">)" + canonical,
       peers.pub("/canonical") + " | canonical page"},
      {"an RPC answer without the marker: the canonical link", "/read/CBMi3", kSigned + canonical,
       peers.pub("/canonical") + " | canonical page"},
      {"a canonical link back to the aggregator: the decoded id", "/rss/articles/" + decoded_id, back_to_h,
       peers.pub("/decoded") + " | decoded page"},
      {"a decoded candidate that fails: its address and no page", "/rss/articles/" + failing_id, "",
       peers.pub("/missing") + " | "},
      {"not an article page: the page itself", "/topics/CBMi4", canonical, h + "/topics/CBMi4 | " + canonical},
      {"nothing found: the page itself", "/read/CBMi5", "plain", h + "/read/CBMi5 | plain"},
  };
  for (const auto& c : cases) {
    peers.h.page(c.path, c.page);
    EXPECT_EQ(answer_of(fetch_article(h + c.path, peers.settings())), c.answer) << c.name;
  }
  // Only the page that carried a well-formed signature asked the RPC.
  EXPECT_EQ(peers.h.resolution_bodies().size(), 1u);
  // The requested page is on the publisher, so no resolution takes place; the answer names the
  // address after the redirect, not the one asked for.
  EXPECT_EQ(answer_of(fetch_article(peers.pub("/moved"), peers.settings())),
            peers.pub("/moved-here") + " | moved page");
}

TEST(FetchArticle, RefusesWhatTheRequestedPageGetsWrong) {
  Peers peers;
  ASSERT_TRUE(peers.ready());
  // The limit is inclusive: a body of exactly kPageBodyLimit bytes passes and one more byte is
  // refused.
  std::string exact(kPageBodyLimit, 'a');
  peers.publisher.page("/exact", html_page(exact));
  peers.publisher.page("/over", html_page(exact + "a"));
  // A lone e9 byte is "é" in Latin-1 but an unfinished sequence in UTF-8, and the declared charset
  // does not change the verdict.
  peers.publisher.page("/latin1", html_page("caf\xe9"));
  peers.publisher.page("/gone", html_page("gone", 404));
  peers.publisher.page("/to-ftp", redirect_to("ftp://files.test/a"));
  struct Case {
    std::string url;
    std::string answer;
    // The complete expected standard error; empty means the refusal must leave no line.
    std::string audit;
  } cases[] = {
      {peers.pub("/over"), std::string("ERR ") + kArticleTooLarge, ""},
      {peers.pub("/latin1"), std::string("ERR ") + kArticleNotUtf8, ""},
      {peers.pub("/gone"), "ERR Article request failed with status 404 Not Found", ""},
      {peers.pub("/to-ftp"), "ERR Unsafe article URL redirect: Only http and https URLs are supported.",
       "[security] blocked non-http(s) final article URL: ftp://files.test/a\n"},
      {"ftp://files.test/a", "ERR Could not parse article URL: Only http and https URLs are supported.",
       "[security] blocked non-http(s) article URL: ftp://files.test/a\n"},
      {"http://127.0.0.3/a", "ERR Could not fetch article HTML: 127.0.0.3:80 is not a public internet address", ""},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    std::string answer = answer_of(fetch_article(c.url, peers.settings()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.audit) << c.url;
    EXPECT_EQ(answer, c.answer) << c.url;
  }
  // Kept out of the table so that only the size is compared and a failure does not print the whole
  // body.
  auto whole = fetch_article(peers.pub("/exact"), peers.settings());
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(whole->html.size(), kPageBodyLimit);
}

TEST(FetchArticle, CommandAnswersFinalUrlThenHtmlWithTheSettingsOfTheEnvironment) {
  Peers peers;
  ASSERT_TRUE(peers.ready());
  peers.publisher.page("/a", html_page("<p>a</p>"));
  // These variables belong to the whole process, so they are set before the command runs and
  // cleared afterwards to leave later tests the defaults.
  setenv(kAggregatorHostVariable, peers.h.authority().c_str(), 1);
  setenv(kFetchCaBundleVariable, peers.h.ca_bundle().c_str(), 1);
  setenv(http::kAdmittedPeersVariable, (peers.h.authority() + "," + peers.publisher.peer()).c_str(), 1);
  testing::TestApp test;
  auto reply = testing::call_registered(test.app, "fetch_article_html", {{"url", peers.pub("/a")}});
  // Compared as raw text, because the order of the two keys is part of what is checked.
  EXPECT_EQ(reply.body, R"({"finalUrl":")" + peers.pub("/a") + R"(","html":"<p>a</p>"})");
  unsetenv(kAggregatorHostVariable);
  unsetenv(kFetchCaBundleVariable);
  unsetenv(http::kAdmittedPeersVariable);
  // The default is back as soon as the variable is gone, so the host is read anew and not
  // remembered from the first call.
  EXPECT_EQ(aggregator_host_from_environment().authority(), kDefaultAggregatorHost);
}

}  // namespace
}  // namespace tavorin::lib::news
