/*
 * Accepts a start argument as a deep link only when libcurl's URL parser reads its scheme as
 * kDeepLinkScheme, and answers the link as it was given.
 */
#include "common/deep_links.h"

#include <cstring>
#include <iostream>

#include "common/libcurl.h"

namespace tavorin {

std::optional<std::string> deep_link_from_argv(const std::vector<std::string>& argv) {
  if (argv.size() != 2) return std::nullopt;
  const std::string& link = argv[1];
  const Result<Libcurl>& libcurl = load_libcurl();
  if (!libcurl) {
    // The link is not logged: it may carry a sign-in code.
    std::cerr << "[deep-link] a link given at start was ignored: " << libcurl.error() << "\n" << std::flush;
    return std::nullopt;
  }
  CURLU* url = libcurl->curl_url();
  if (!url) return std::nullopt;
  std::optional<std::string> result;
  // CURLU_NON_SUPPORT_SCHEME lets the parser take a scheme libcurl has no protocol for; without it
  // these links would be refused.
  if (libcurl->curl_url_set(url, CURLUPART_URL, link.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* scheme = nullptr;
    if (libcurl->curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
        std::strcmp(scheme, kDeepLinkScheme) == 0)
      result = link;
    libcurl->curl_free(scheme);
  }
  libcurl->curl_url_cleanup(url);
  return result;
}

}  // namespace tavorin
