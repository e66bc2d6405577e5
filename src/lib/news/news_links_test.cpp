/*
 * Checks the link readers on literal strings, with no network or environment involved. Most tests
 * loop over a table of inputs and expected results and print the failing case. The aggregator is
 * news.test, and article ids are built by encoding chosen bytes, so each expected address can be
 * read from the test itself. Several cases fix exact limits, such as window edges and the shortest
 * id, and their padding lengths are counted to hit them.
 */
#include "lib/news/news_links.h"

#include <gtest/gtest.h>

#include "common/base64.h"

namespace tavorin::lib::news {
namespace {

// Port 0 matches any port; the port comparison gets its own host value in the first test.
const AggregatorHost kH{"news.test", 0};

// An article id as the aggregator writes one: URL-safe base64 without padding.
std::string article_id_of(const std::string& bytes) {
  // Undoes what decode_news_article_url must restore: the standard alphabet and the "=" padding.
  std::string id = base64_encode(bytes);
  for (char& c : id) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!id.empty() && id.back() == '=') id.pop_back();
  return id;
}

// The host is matched whole and without regard to case, so a subdomain or a longer name fails. The
// path is case-sensitive, which is why /Articles/ fails.
TEST(NewsLinks, RecognisesArticlePagesOfTheAggregatorOnly) {
  struct Case {
    const char* url;
    bool article;
  } cases[] = {
      {"https://news.test/rss/articles/CBMiK2h0", true},
      {"https://NEWS.test/read/CBMi", true},
      {"https://news.test/articles/", true},  // the empty last segment counts
      {"https://news.test/articles", false},
      {"https://news.test/topics/CBMi", false},
      {"https://news.test/Articles/CBMi", false},
      {"https://www.news.test/articles/CBMi", false},
      {"https://news.test.evil/articles/CBMi", false},
      {"not a url", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_google_news_article_url(c.url, kH), c.article) << c.url;
  const AggregatorHost with_port{"127.0.0.1", 8443};
  EXPECT_TRUE(is_google_news_article_url("https://127.0.0.1:8443/read/x", with_port));
  // Same host and path as the line above; the port alone makes it fail.
  EXPECT_FALSE(is_google_news_article_url("https://127.0.0.1:8444/read/x", with_port));
}

TEST(NewsLinks, ReadsAttributesAsThePagesWriteThem) {
  EXPECT_EQ(read_html_attribute(R"(<c-wiz data-n-a-sg="A&amp;B&quot;C&#39;D&lt;E&gt;" x>)", "data-n-a-sg"),
            "A&B\"C'D<E>");
  EXPECT_EQ(read_html_attribute("<c data-n-a-sg='single'>", "data-n-a-sg"), std::nullopt);
  EXPECT_EQ(read_html_attribute("<c data-n-a-sg=\"unclosed", "data-n-a-sg"), std::nullopt);
  EXPECT_EQ(read_html_attribute("<c DATA-N-A-SG=\"upper\">", "data-n-a-sg"), std::nullopt);

  // Names match in any case here, and "&amp;" stays as written, unlike in read_html_attribute.
  EXPECT_EQ(find_tag_attribute(R"(<LINK HREF="https://a.test/x?a=1&amp;b">)", "href"), "https://a.test/x?a=1&amp;b");
  EXPECT_EQ(find_tag_attribute("<link href='https://a.test/s'>", "href"), "https://a.test/s");
  // The match is the tail of data-href, since the search does not ask where an attribute name
  // begins.
  EXPECT_EQ(find_tag_attribute("<link href='https://a.test/s' data-href=\"https://b.test/\">", "href"),
            "https://b.test/");  // the double-quoted form wins wherever it stands
  EXPECT_EQ(find_tag_attribute("<link href=\"https://a.test/unclosed", "href"), std::nullopt);
}

// In the 220-byte case og:url stands at 16, so the window ends at 236, while the URL runs from 223
// to 241 and loses its closing quote. In the long-class case rel stands at 6 and the window ends
// at 126, before href at 151.
TEST(NewsLinks, FindsTheCanonicalLinkOnlyInsideItsWindows) {
  // Keeps the first link out of the second one's window. In the skipped-link case the second rel
  // stands at 359, so its window starts at 39, past the first href at 22; without the padding that
  // href would be read again.
  const std::string pad(300, ' ');
  struct Case {
    const char* name;
    std::string page;
    std::optional<std::string> found;
  } cases[] = {
      {"og:url", R"(<meta property="og:url" content="https://pub.test/a">)", "https://pub.test/a"},
      {"og:url content ending past 220 bytes",
       R"(<meta property="og:url" )" + std::string(190, ' ') + R"(content="https://pub.test/a">)", std::nullopt},
      {"canonical", R"(<link rel="canonical" href="https://pub.test/c">)", "https://pub.test/c"},
      {"canonical href before the rel", R"(<link href="https://pub.test/c" rel="canonical">)", "https://pub.test/c"},
      {"canonical href after a long class",
       R"(<link rel="canonical" class=")" + std::string(120, 'k') + R"(" href="https://pub.test/c">)", std::nullopt},
      {"single-quoted canonical", "<link rel='canonical' href='https://pub.test/s'>", "https://pub.test/s"},
      {"a link back to the aggregator is skipped",
       R"(<link rel="canonical" href="https://www.news.test/x">)" + pad +
           R"(<link rel="canonical" href="https://pub.test/next">)",
       "https://pub.test/next"},
      {"og:url back to the aggregator falls through to the canonical link",
       R"(<meta property="og:url" content="https://news.test/a">)" + pad +
           R"(<link rel="canonical" href="https://pub.test/c">)",
       "https://pub.test/c"},
      {"a window edge inside a character ends the canonical scan",
       std::string(10, 'a') + "\xc3\xa9" + std::string(313, 'b') +
           R"(<link rel="canonical" href="https://pub.test/c">)",
       std::nullopt},
  };
  // In the window-edge case rel stands at 331, so the window starts at 11, the second byte of the
  // two-byte character at 10.
  for (const auto& c : cases) EXPECT_EQ(extract_canonical_url(c.page, kH), c.found) << c.name;
}

// The expected text shows both quoting levels: an inner quote becomes %5C%22 and an outer one %22.
// The timestamp stands between commas with no quotes.
TEST(NewsLinks, BuildsTheResolutionRequestByteForByte) {
  auto body = batchexecute_body("CBMi_x-1", "1700000000", "AbC_-9");
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(*body,
            "f.req=%5B%5B%5B%22Fbv4je%22%2C%22%5B%5C%22garturlreq%5C%22%2C%5B%5B%5C%22X%5C%22%2C%5C%22X%5C%22%2C%5B%5C%"
            "22X%5C%22%2C%5C%22X%5C%22%5D%2Cnull%2Cnull%2C1%2C1%2C%5C%22US%3Aen%5C%22%2Cnull%2C1%2Cnull%2Cnull%2Cnull%"
            "2Cnull%2Cnull%2C0%2C1%5D%2C%5C%22X%5C%22%2C%5C%22X%5C%22%2C1%2C%5B1%2C1%2C1%5D%2C1%2C1%2Cnull%2C0%2C0%"
            "2Cnull%2C0%5D%2C%5C%22CBMi_x-1%5C%22%2C1700000000%2C%5C%22AbC_-9%5C%22%5D%22%2Cnull%2C%22generic%22%5D%"
            "5D%5D");
  // Values that could reshape the request are not sent at all.
  EXPECT_EQ(batchexecute_body("CBMi", "1700000000", "Ab\"],[\"x"), std::nullopt);
  // A valid JSON number, yet refused, because only digits are accepted.
  EXPECT_EQ(batchexecute_body("CBMi", "17e9", "AbC"), std::nullopt);
  EXPECT_EQ(batchexecute_body("CB/Mi", "1", "AbC"), std::nullopt);
  EXPECT_EQ(batchexecute_body("CBMi", "1", ""), std::nullopt);
  // "~" is encoded although many URL encoders leave it alone, and "é" becomes one escape for each
  // of its two UTF-8 bytes.
  EXPECT_EQ(form_urlencode("a b*-._~é"), "a+b*-._%7E%C3%A9");
}

// The markers are found anywhere in the answer, so the leading )]}' needs no stripping. The second
// case shows that scheme and host come back in lower case. The fourth lacks the comma of the end
// marker, and the fifth carries the request's name instead of the answer's.
TEST(NewsLinks, ReadsThePublisherAddressFromTheResolutionAnswer) {
  struct Case {
    std::string answer;
    std::optional<std::string> found;
  } cases[] = {
      {R"()]}'[["wrb.fr","Fbv4je","[\"garturlres\",\"https:\/\/pub.test\/a\u003d1\u0026b\u003fc\u0025\",1]"]])",
       "https://pub.test/a=1&b?c%"},
      {R"([\"garturlres\",\"HTTPS:\/\/Pub.Test\/x\",)", "https://pub.test/x"},
      {R"([\"garturlres\",\"ftp:\/\/pub.test\/x\",)", std::nullopt},
      {R"([\"garturlres\",\"https:\/\/pub.test\/x\")", std::nullopt},
      {R"([\"garturlreq\",\"https:\/\/pub.test\/x\",)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_batchexecute_url(c.answer), c.found) << c.answer;
}

TEST(NewsLinks, DecodesThePublisherAddressEmbeddedInTheArticleId) {
  // Explicit lengths keep the NUL bytes, which end each address. The https pass meets only the
  // aggregator, so the http pass supplies the result.
  const std::string both = std::string("\x08\x13\x22", 3) + "https://news.test/x" + std::string("\0", 1) +
                           "http://pub.test/story?id=5" + std::string("\0\xd2\x01", 3);
  struct Case {
    std::string name;
    std::string url;
    std::optional<std::string> found;
  } cases[] = {
      {"publisher after an aggregator address", "https://news.test/rss/articles/" + article_id_of(both),
       "http://pub.test/story?id=5"},
      {"only an aggregator subdomain", "https://news.test/read/" + article_id_of("\x08https://www.news.test/a\x01"),
       std::nullopt},
      {"invalid UTF-8 in the first candidate ends the search",
       "https://news.test/read/" + article_id_of("https://pub.test/\xff\x01http://pub.test/b"), std::nullopt},
      {"an id of 11 characters", "https://news.test/read/" + article_id_of("http://a.b").substr(0, 11), std::nullopt},
      {"not on the aggregator", "https://pub.test/read/" + article_id_of(both), std::nullopt},
      {"not base64", "https://news.test/read/" + article_id_of(both) + "%", std::nullopt},
  };
  // In the invalid UTF-8 case no stop byte follows the https address, so its candidate includes
  // 0xFF and the later http address is never tried. The 11-character id is cut from a 14-character
  // one to sit exactly on the refused length.
  for (const auto& c : cases) EXPECT_EQ(decode_news_article_url(c.url, kH), c.found) << c.name;
}

}  // namespace
}  // namespace tavorin::lib::news
