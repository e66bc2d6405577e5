#include "common/deep_links.h"

#include <curl/curl.h>

#include <cstring>

namespace tavorin {

std::optional<std::string> deep_link_from_argv(const std::vector<std::string>& argv) {
  if (argv.size() != 2) return std::nullopt;
  const std::string& link = argv[1];
  CURLU* url = curl_url();
  if (!url) return std::nullopt;
  std::optional<std::string> result;
  if (curl_url_set(url, CURLUPART_URL, link.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* scheme = nullptr;
    if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
        std::strcmp(scheme, kDeepLinkScheme) == 0)
      result = link;
    curl_free(scheme);
  }
  curl_url_cleanup(url);
  return result;
}

}  // namespace tavorin
