// The functions of libcurl: the HTTP client and the URL parser.
//
// The library is opened on first use (common/shared_library.h). Each member
// carries the name and the type of the function it holds.
// libcurl's process-wide set-up (curl_global_init) runs once, right after the
// library opens and before any other of its functions can be called.
#pragma once

#include <curl/curl.h>

#include "common/result.h"

namespace tavorin {

struct Libcurl {
  decltype(&::curl_global_init) curl_global_init = nullptr;
  decltype(&::curl_easy_init) curl_easy_init = nullptr;
  decltype(&::curl_easy_cleanup) curl_easy_cleanup = nullptr;
  decltype(&::curl_easy_reset) curl_easy_reset = nullptr;
  decltype(&::curl_easy_setopt) curl_easy_setopt = nullptr;
  decltype(&::curl_easy_perform) curl_easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) curl_easy_getinfo = nullptr;
  decltype(&::curl_easy_strerror) curl_easy_strerror = nullptr;
  decltype(&::curl_slist_append) curl_slist_append = nullptr;
  decltype(&::curl_slist_free_all) curl_slist_free_all = nullptr;
  decltype(&::curl_mime_init) curl_mime_init = nullptr;
  decltype(&::curl_mime_free) curl_mime_free = nullptr;
  decltype(&::curl_mime_addpart) curl_mime_addpart = nullptr;
  decltype(&::curl_mime_name) curl_mime_name = nullptr;
  decltype(&::curl_mime_filename) curl_mime_filename = nullptr;
  decltype(&::curl_mime_type) curl_mime_type = nullptr;
  decltype(&::curl_mime_data) curl_mime_data = nullptr;
  decltype(&::curl_mime_data_cb) curl_mime_data_cb = nullptr;
  decltype(&::curl_share_init) curl_share_init = nullptr;
  decltype(&::curl_share_setopt) curl_share_setopt = nullptr;
  decltype(&::curl_share_cleanup) curl_share_cleanup = nullptr;
  decltype(&::curl_url) curl_url = nullptr;
  decltype(&::curl_url_cleanup) curl_url_cleanup = nullptr;
  decltype(&::curl_url_dup) curl_url_dup = nullptr;
  decltype(&::curl_url_set) curl_url_set = nullptr;
  decltype(&::curl_url_get) curl_url_get = nullptr;
  decltype(&::curl_url_strerror) curl_url_strerror = nullptr;
  decltype(&::curl_free) curl_free = nullptr;
};

// Opens the library on the first call, from any thread; every call answers the
// same table, or the same failure naming the library or the missing function.
const Result<Libcurl>& load_libcurl();

}  // namespace tavorin
