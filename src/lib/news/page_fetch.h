// Fetching a page whose address came from outside (a feed, an article link, a
// link found inside a page), for the feed and article commands.
//
// Every connection is held to public internet addresses (the HTTP client's
// outbound guard). Redirects are followed here, one hop at a time, up to the
// caller's count: each target is resolved against the address that sent it and
// passes validate_http_url with the caller's label before it is requested, so a
// redirect to another scheme is refused, and audited, like a typed address.
// Bodies stop at their 1,500,001st byte (a declared length above the cap is
// refused before any byte is read). No cookies, no compressed transfer and no
// user agent are sent. One time limit covers the whole chain of one request.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/http_client.h"

namespace tavorin::lib::news {

inline constexpr uint64_t kPageBodyLimit = 1'500'000;
inline constexpr std::chrono::milliseconds kPageTimeLimit{15000};
// Authorities to trust instead of the system's (a test's loopback TLS peers).
inline constexpr char kFetchCaBundleVariable[] = "TAVORIN_FETCH_CA_BUNDLE";

struct FetchSettings {
  std::string ca_bundle;                    // empty: the system's authorities
  std::vector<std::string> admitted_peers;  // exact "address:port" peers a test admits
};

// TAVORIN_FETCH_CA_BUNDLE and TAVORIN_FETCH_ADMITTED_PEERS; both empty unless set.
FetchSettings fetch_settings_from_environment();

struct PageRequest {
  std::string method = "GET";
  std::vector<http::Header> headers;
  std::optional<std::string> body;  // sent with `content_type`
  std::string content_type;
};

struct PageRules {
  long max_redirects = 0;
  std::string hop_label;  // validate_http_url's label for every redirect target
  uint64_t max_body_bytes = kPageBodyLimit;
  std::chrono::milliseconds time_limit = kPageTimeLimit;
};

struct PageOutcome {
  enum class Kind {
    kCompleted,    // a final response arrived: `status`, `headers`, `body` (any status)
    kUnreachable,  // no final response: connection, TLS, time limit, too many redirects
    kHopRefused,   // a redirect target failed the check: `cause` is its sentence
    kBroken,       // the 2xx body broke off (also the time limit while reading)
    kTooLarge,     // the 2xx body exceeded the cap
  };
  Kind kind = Kind::kUnreachable;
  long status = 0;
  std::string final_url;  // the normalised address of the last request made
  std::vector<http::Header> headers;
  std::string body;
  std::string cause;
};

// `accepted_url` is validate_http_url's answer for the first address. A body
// that fails on a response outside 2xx still answers kCompleted with that
// status: the status is reported first.
PageOutcome fetch_page(http::Client& client, const std::string& accepted_url, const PageRequest& request,
                       const PageRules& rules, const FetchSettings& settings);

}  // namespace tavorin::lib::news
