// Reading news-aggregator pages: whether an address is one of its article
// pages, and the three ways to the publisher's address behind it (the link
// resolution RPC, the canonical link inside the page, the address embedded in
// the article id). Pure text functions; nothing here touches the network.
//
// The aggregator's host (H) is a setting: TAVORIN_NEWS_AGGREGATOR_HOST, a host
// with an optional port, by default the public Google News host. "Exactly H"
// compares the host and, when the setting names one, the port; the suffix tests
// ("ends with H") compare the host alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavorin::lib::news {

inline constexpr char kAggregatorHostVariable[] = "TAVORIN_NEWS_AGGREGATOR_HOST";
inline constexpr char kDefaultAggregatorHost[] = "news.google.com";

struct AggregatorHost {
  std::string host;  // lower case
  long port = 0;     // 0: any port
  std::string authority() const { return port ? host + ":" + std::to_string(port) : host; }
};

AggregatorHost aggregator_host_from_environment();

// Whether the URL text parses and its host (and port, when H has one) is H.
bool is_on_aggregator(const std::string& url, const AggregatorHost& h);

// An article page: host exactly H, at least two path segments, the
// second-to-last exactly "read" or "articles".
bool is_google_news_article_url(const std::string& url, const AggregatorHost& h);
// The last path segment as written; empty when there is none.
std::string last_path_segment(const std::string& url);

// The first double-quoted value of `name="…"`, case-sensitive, with &quot;
// &amp; &#39; &lt; &gt; decoded in that order.
std::optional<std::string> read_html_attribute(std::string_view page, std::string_view name);
// `name="…"` (or, only when that form is absent, `name='…'`) found without
// regard to ASCII case; the value as written, not decoded.
std::optional<std::string> find_tag_attribute(std::string_view piece, std::string_view name);
// A trimmed absolute http(s) URL whose host does not end with H's host.
bool is_publisher_url(const std::string& text, const AggregatorHost& h);
// og:url content within [i-48, i+220), then rel="canonical" (then
// rel='canonical') href within [i-320, i+120), of each occurrence at i.
std::optional<std::string> extract_canonical_url(std::string_view page, const AggregatorHost& h);

// The RPC's form body, "f.req=" + the encoded request, or nullopt when the id
// or the signature is not made of [A-Za-z0-9_-] or the timestamp not of
// digits: those values go into the request text unescaped, so anything else
// could reshape it.
std::optional<std::string> batchexecute_body(std::string_view article_id, std::string_view timestamp,
                                             std::string_view signature);
// The form encoding of the URL standard: space as "+", letters, digits and
// *-._ as they are, every other byte as %XX.
std::string form_urlencode(std::string_view value);
// The publisher address between the RPC answer's markers, unescaped.
std::optional<std::string> parse_batchexecute_url(std::string_view answer);

// The publisher address embedded in the base64 article id of an H address.
std::optional<std::string> decode_news_article_url(const std::string& url, const AggregatorHost& h);
std::optional<std::string> find_embedded_url(std::string_view bytes, const AggregatorHost& h);

}  // namespace tavorin::lib::news
