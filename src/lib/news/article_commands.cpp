/*
 * Fetches an article for the reader and, when the page turns out to be an aggregator's article
 * page, tries to replace it with the publisher's. fetch_article checks the address, fetches the
 * page and then walks three sources of a publisher address in order, handing each candidate to
 * fetch_publisher_article. A failed candidate only moves the search on; errors reach the caller
 * solely from the first page. One http::Client, made in fetch_article, is passed through all the
 * requests of a call.
 */
#include "lib/news/article_commands.h"

#include "common/utf8.h"
#include "lib/external_url/url_check.h"

namespace tavorin::lib::news {
namespace {

using Kind = PageOutcome::Kind;

// The label names the redirect target when one is refused, so the audit line tells a typed address
// from a redirected one, as in "blocked non-http(s) final article URL".
PageRules article_rules(const char* hop_label) {
  PageRules rules;
  rules.max_redirects = kArticleMaxRedirects;
  rules.hop_label = hop_label;
  return rules;
}

PageRequest page_request() {
  PageRequest request;
  request.headers = {{"Accept", kPageAccept}};
  return request;
}

// The RPC's answer as text, or nullopt when the step is to be passed over.
std::optional<std::string> ask_link_resolution(http::Client& client, const std::string& page_url,
                                               const std::string& page, const ArticleSettings& settings) {
  auto signature = read_html_attribute(page, "data-n-a-sg");
  auto timestamp = read_html_attribute(page, "data-n-a-ts");
  if (!signature || !timestamp) return std::nullopt;
  // Gives nothing when the values cannot form a body, for example a signature containing a quote;
  // the step is then passed over without a request.
  auto body = batchexecute_body(last_path_segment(page_url), *timestamp, *signature);
  if (!body) return std::nullopt;
  const std::string h = settings.aggregator.authority();
  PageRequest request;
  request.method = "POST";
  // An empty value keeps libcurl from adding its own Accept header.
  request.headers = {{"Referer", "https://" + h + "/"}, {"Accept", ""}};
  request.body = std::move(*body);
  request.content_type = "application/x-www-form-urlencoded;charset=UTF-8";
  // The request goes to the host from the settings, whatever host page_url names.
  PageOutcome got = fetch_page(client, "https://" + h + "/_/DotsSplashUi/data/batchexecute?rpcids=Fbv4je", request,
                               article_rules("article URL"), settings.fetch);
  if (got.kind != Kind::kCompleted || !http::is_success(got.status)) return std::nullopt;
  // Stray bytes are repaired here, not refused as they are for pages, because the text is only
  // searched for an address.
  return sanitize_utf8(got.body);
}

}  // namespace

Json to_json(const FetchedArticle& article) { return Json{{"finalUrl", article.final_url}, {"html", article.html}}; }

ArticleSettings article_settings_from_environment() {
  return {fetch_settings_from_environment(), aggregator_host_from_environment()};
}

Result<FetchedArticle> fetch_publisher_article(const std::string& address, http::Client& client,
                                               const ArticleSettings& settings) {
  // Leading blanks are skipped just for the scheme test. The npos check must come first, since
  // substr(npos) would throw on an empty or blank address.
  size_t start = address.find_first_not_of(" \t\r\n\f");
  if (start == std::string::npos || !scheme_of(address.substr(start)))
    return fail("Could not parse decoded article URL: relative URL without a base");
  auto accepted = validate_http_url(address, "publisher article URL");
  if (!accepted) return fail("Unsafe publisher URL: " + accepted.error());
  // Failing here lets fetch_article go on to its next source instead of fetching another
  // aggregator page.
  if (is_on_aggregator(*accepted, settings.aggregator)) return fail("Still on Google News host.");
  PageOutcome got =
      fetch_page(client, *accepted, page_request(), article_rules("publisher final article URL"), settings.fetch);
  switch (got.kind) {
    case Kind::kUnreachable: return fail("Could not fetch decoded article HTML: " + got.cause);
    case Kind::kHopRefused: return fail("Unsafe publisher final URL: " + got.cause);
    case Kind::kBroken: return fail("Could not read decoded article response: " + got.cause);
    case Kind::kTooLarge: return fail("Publisher response exceeded safe size limit.");
    case Kind::kCompleted: break;
  }
  // The status is judged before the encoding, so an error page in another encoding is still
  // reported by its status.
  if (!http::is_success(got.status))
    return fail("Publisher article request failed with status " + http::status_with_reason(got.status));
  if (!is_valid_utf8(got.body)) return fail("Publisher response was not valid UTF-8 text.");
  return FetchedArticle{got.final_url, std::move(got.body)};
}

Result<FetchedArticle> fetch_article(const std::string& url, const ArticleSettings& settings) {
  auto accepted = validate_http_url(url, "article URL");
  if (!accepted) return fail("Could not parse article URL: " + accepted.error());
  http::Client client;
  if (!client.ready()) return fail("Could not create article client: " + client.setup_failure());
  PageOutcome got = fetch_page(client, *accepted, page_request(), article_rules("final article URL"), settings.fetch);
  switch (got.kind) {
    case Kind::kUnreachable: return fail("Could not fetch article HTML: " + got.cause);
    case Kind::kHopRefused: return fail("Unsafe article URL redirect: " + got.cause);
    case Kind::kBroken: return fail("Could not read article response: " + got.cause);
    case Kind::kTooLarge: return fail(kArticleTooLarge);
    case Kind::kCompleted: break;
  }
  if (!http::is_success(got.status))
    return fail("Article request failed with status " + http::status_with_reason(got.status));
  if (!is_valid_utf8(got.body)) return fail(kArticleNotUtf8);
  FetchedArticle page{got.final_url, std::move(got.body)};
  // Judged on the address after redirects, so a link that only leads to an aggregator article is
  // resolved too.
  if (!is_google_news_article_url(page.final_url, settings.aggregator)) return page;

  // Each `if` falls through on failure, and the error it held is dropped. A publisher page
  // returned here ends the search.
  if (auto answer = ask_link_resolution(client, page.final_url, page.html, settings))
    if (auto address = parse_batchexecute_url(*answer))
      if (auto publisher = fetch_publisher_article(*address, client, settings)) return publisher;
  if (auto canonical = extract_canonical_url(page.html, settings.aggregator))
    if (auto publisher = fetch_publisher_article(*canonical, client, settings)) return publisher;
  if (auto decoded = decode_news_article_url(page.final_url, settings.aggregator)) {
    if (auto publisher = fetch_publisher_article(*decoded, client, settings)) return publisher;
    // The reader then opens the decoded address itself.
    return FetchedArticle{*decoded, ""};
  }
  // Reached when the id yields no address, even if earlier candidates were found and failed; the
  // aggregator's own page is then the answer.
  return page;
}

Result<Json> fetch_article_html(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(std::string url, args.required_string("url"));
  TAVORIN_TRY(FetchedArticle article, fetch_article(url, article_settings_from_environment()));
  return to_json(article);
}

}  // namespace tavorin::lib::news
