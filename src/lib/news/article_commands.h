// fetch_article_html: the page behind a news item for the in-app reader. When
// the page is a news aggregator's article page, the publisher's page is
// fetched instead, found in turn through the aggregator's link-resolution RPC,
// the page's canonical link and the address embedded in the article id.
#pragma once

#include <string>

#include "common/command.h"
#include "common/http_client.h"
#include "common/json.h"
#include "common/result.h"
#include "lib/news/news_links.h"
#include "lib/news/page_fetch.h"

namespace tavorin::lib::news {

inline constexpr char kPageAccept[] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr long kArticleMaxRedirects = 10;
inline constexpr char kArticleTooLarge[] = "Article response exceeded safe size limit.";
inline constexpr char kArticleNotUtf8[] = "Article response was not valid UTF-8 text.";

struct FetchedArticle {
  std::string final_url;  // where `html` came from, or a decoded address whose fetch failed
  std::string html;
};
Json to_json(const FetchedArticle& article);  // {finalUrl, html}

struct ArticleSettings {
  FetchSettings fetch;
  AggregatorHost aggregator;
};
ArticleSettings article_settings_from_environment();

// The requested page, or the publisher's page it resolves to. At most five
// requests one after the other (the page, the RPC, three candidates), each
// within 15 seconds and 10 redirects. Errors, all about the requested page
// (what fails while resolving is passed over): "Could not parse article URL: " +
// the check's sentence; "Could not create article client: " + cause; "Could
// not fetch article HTML: " + cause; "Article request failed with status " +
// code and reason; "Unsafe article URL redirect: " + the check's sentence;
// "Could not read article response: " + cause; kArticleTooLarge; kArticleNotUtf8.
Result<FetchedArticle> fetch_article(const std::string& url, const ArticleSettings& settings);

// One candidate publisher address with the call's client. Errors: "Could not
// parse decoded article URL: ", "Unsafe publisher URL: ", "Still on Google News
// host.", "Could not fetch decoded article HTML: ", "Publisher article request
// failed with status ", "Unsafe publisher final URL: ", "Could not read decoded
// article response: ", "Publisher response exceeded safe size limit.",
// "Publisher response was not valid UTF-8 text.".
Result<FetchedArticle> fetch_publisher_article(const std::string& address, http::Client& client,
                                               const ArticleSettings& settings);

// Args: url (text). Answers {finalUrl, html}. Errors: those of fetch_article.
// Task only.
Result<Json> fetch_article_html(CommandCall& call);

}  // namespace tavorin::lib::news
