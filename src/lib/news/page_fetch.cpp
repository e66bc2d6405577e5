/*
 * Requests a page and walks its redirect chain one hop at a time, so that a new address is checked
 * before anything is sent to it. The loop keeps the current address both parsed, for sending and
 * resolving, and as text, for reporting; the two must change together. A copy of the request
 * carries method, headers and body from hop to hop. One deadline, taken before the first send,
 * bounds the whole chain.
 */
#include "lib/news/page_fetch.h"

#include <algorithm>
#include <cstdlib>

#include "common/outbound_guard.h"
#include "lib/external_url/url_check.h"

namespace tavorin::lib::news {
namespace {

using Kind = PageOutcome::Kind;
using std::chrono::milliseconds;

bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

PageOutcome failed(Kind kind, std::string cause, std::string final_url) {
  PageOutcome out;
  out.kind = kind;
  out.cause = std::move(cause);
  out.final_url = std::move(final_url);
  return out;
}

}  // namespace

FetchSettings fetch_settings_from_environment() {
  FetchSettings settings;
  // A variable set to an empty text counts as unset.
  if (const char* ca = std::getenv(kFetchCaBundleVariable); ca && *ca) settings.ca_bundle = ca;
  settings.admitted_peers = http::admitted_peers_from_environment();
  return settings;
}

PageOutcome fetch_page(http::Client& client, const std::string& accepted_url, const PageRequest& request,
                       const PageRules& rules, const FetchSettings& settings) {
  std::string current_text = accepted_url;
  auto parsed = http::Url::parse(current_text);
  if (!parsed) return failed(Kind::kUnreachable, parsed.error(), current_text);
  http::Url current = std::move(parsed).value();
  PageRequest hop = request;
  const auto deadline = std::chrono::steady_clock::now() + rules.time_limit;
  // This counts redirects taken, not requests sent: with max_redirects 2 up to three requests go
  // out, and a third redirect fails.
  for (long followed = 0;;) {
    // The cast drops fractions, so less than one whole millisecond left counts as run out and the
    // client is not handed a limit of zero.
    auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return failed(Kind::kUnreachable,
                    "the time limit of " + std::to_string(rules.time_limit.count() / 1000) + " seconds ran out",
                    current_text);
    http::Request r;
    r.url = current;
    r.method = hop.method;
    r.headers = hop.headers;
    r.body = hop.body;
    r.content_type = hop.content_type;
    r.schemes = "http,https";
    // The redirect has to come back here unfollowed, or its target would miss the check below.
    r.max_redirects = 0;
    r.limits.connect = std::min(left, rules.time_limit);
    r.limits.silence = milliseconds(0);
    r.limits.total = left;
    r.ca_bundle = settings.ca_bundle;
    r.public_peers_only = true;
    r.admitted_peers = settings.admitted_peers;
    r.max_body_bytes = rules.max_body_bytes;
    http::Outcome got = client.send(r);

    using HttpKind = http::Outcome::Kind;
    if (got.kind == HttpKind::kInvalid || got.kind == HttpKind::kUnreachable)
      return failed(Kind::kUnreachable, got.cause, current_text);
    std::optional<std::string> location = got.header("location");
    // A redirect status without a Location header falls through and is answered as the final
    // response, as are 300 and 304.
    if (is_followed_redirect(got.status) && location) {
      if (followed == rules.max_redirects)
        return failed(Kind::kUnreachable, "too many redirects (more than " + std::to_string(rules.max_redirects) + ")",
                      current_text);
      // An absolute target is checked as written (any scheme, so that a
      // refused one is audited); a relative one is resolved first.
      std::string target = *location;
      if (!scheme_of(target)) {
        auto resolved = current.resolve(target);
        if (!resolved)
          return failed(Kind::kUnreachable, "the redirect target is no URL: " + resolved.error(), current_text);
        target = resolved->text();
      }
      auto checked = validate_http_url(target, rules.hop_label);
      if (!checked) return failed(Kind::kHopRefused, checked.error(), current_text);
      auto next = http::Url::parse(*checked);
      if (!next) return failed(Kind::kUnreachable, next.error(), current_text);
      current = std::move(next).value();
      current_text = *checked;
      ++followed;
      // As browsers do: 303 always, and 301 and 302 after a POST, go on as GET.
      if (got.status == 303 || ((got.status == 301 || got.status == 302) && hop.method == "POST")) {
        hop.method = "GET";
        hop.body.reset();
      }
      continue;
    }

    PageOutcome out;
    out.status = got.status;
    out.final_url = current_text;
    out.headers = std::move(got.headers);
    // Only a body that arrived whole is passed on. A 404 cut off midway gives kCompleted with
    // status 404 and an empty body; a 200 cut off midway gives kBroken, also with an empty body,
    // and the cause.
    if (!http::is_success(got.status) || got.completed()) {
      out.kind = Kind::kCompleted;
      if (got.completed()) out.body = std::move(got.body);
    } else {
      out.kind = got.kind == HttpKind::kTooLarge ? Kind::kTooLarge : Kind::kBroken;
      out.cause = got.cause;
    }
    return out;
  }
}

}  // namespace tavorin::lib::news
