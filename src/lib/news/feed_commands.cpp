/*
 * Fetches one feed document for the front end and tells it where the aggregator's search feeds
 * live. fetch_feed checks the address, fetches it under the feed's own redirect limit and turns
 * each way of failing into a sentence; the two commands wrap such results as JSON, taking their
 * settings from the environment on each call.
 */
#include "lib/news/feed_commands.h"

#include "common/utf8.h"
#include "lib/external_url/url_check.h"

namespace tavorin::lib::news {

Result<std::string> fetch_feed(const std::string& url, const FetchSettings& settings) {
  auto accepted = validate_http_url(url, "feed URL");
  // The check's own sentence may name the label again, so "news.test/feed.xml" gives "Could not
  // parse feed URL: Could not parse feed URL: relative URL without a base".
  if (!accepted) return fail("Could not parse feed URL: " + accepted.error());
  http::Client client;
  if (!client.ready()) return fail("Could not create feed client: " + client.setup_failure());
  PageRequest request;
  request.headers = {{"Accept", kFeedAccept}};
  PageRules rules;
  rules.max_redirects = kFeedMaxRedirects;
  rules.hop_label = "feed URL";
  PageOutcome got = fetch_page(client, *accepted, request, rules, settings);
  switch (got.kind) {
    case PageOutcome::Kind::kUnreachable: return fail("Could not fetch RSS feed: " + got.cause);
    case PageOutcome::Kind::kHopRefused: return fail("Could not fetch RSS feed: redirect refused: " + got.cause);
    case PageOutcome::Kind::kBroken: return fail("Could not read RSS feed response: " + got.cause);
    case PageOutcome::Kind::kTooLarge: return fail(kFeedTooLarge);
    case PageOutcome::Kind::kCompleted: break;
  }
  // Status comes before encoding: a 404 with undecodable bytes reports the 404, while an empty 204
  // passes as an empty document.
  if (!http::is_success(got.status))
    return fail("Feed request failed with status " + http::status_with_reason(got.status));
  if (!is_valid_utf8(got.body)) return fail(kFeedNotUtf8);
  // The move is needed because `body` is a member of a local, which a plain return would copy.
  return std::move(got.body);
}

Result<Json> fetch_rss_feed(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(std::string url, args.required_string("url"));
  TAVORIN_TRY(std::string body, fetch_feed(url, fetch_settings_from_environment()));
  return Json(std::move(body));
}

std::string aggregator_search_url(const AggregatorHost& host) { return "https://" + host.authority() + "/rss/search"; }

Result<Json> get_news_aggregator_search_url(CommandCall&) {
  return Json(aggregator_search_url(aggregator_host_from_environment()));
}

}  // namespace tavorin::lib::news
