// fetch_rss_feed: one RSS or Atom document, fetched for the front end's news
// feed service, which parses it.
#pragma once

#include <string>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"
#include "lib/news/news_links.h"
#include "lib/news/page_fetch.h"

namespace tavorin::lib::news {

inline constexpr char kFeedAccept[] =
    "application/rss+xml, application/atom+xml, application/xml, text/xml;q=0.9, */*;q=0.8";
inline constexpr long kFeedMaxRedirects = 5;
inline constexpr char kFeedTooLarge[] = "Feed response exceeded safe size limit.";
inline constexpr char kFeedNotUtf8[] = "Feed response was not valid UTF-8 text.";

// The body of the feed at `url`, unchanged (a byte-order mark stays), after at
// most 5 redirects and within 15 seconds. Errors: "Could not parse feed URL: " +
// the check's sentence; "Could not create feed client: " + cause; "Could not
// fetch RSS feed: " + cause (also for a refused redirect target); "Feed request
// failed with status " + code and reason; "Could not read RSS feed response: " +
// cause; kFeedTooLarge; kFeedNotUtf8.
Result<std::string> fetch_feed(const std::string& url, const FetchSettings& settings);

// Args: url (text). Answers the feed document as a string. Errors: those of
// fetch_feed. Task only (it waits on the network).
Result<Json> fetch_rss_feed(CommandCall& call);

// The news aggregator's RSS search address, "https://" + its host (the
// aggregator host setting) + "/rss/search", for the page that suggests search
// feeds and cannot read the environment. Args: none.
std::string aggregator_search_url(const AggregatorHost& host);
Result<Json> get_news_aggregator_search_url(CommandCall& call);

}  // namespace tavorin::lib::news
