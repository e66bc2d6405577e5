/*
 * Builds a table of libcurl function pointers at run time and prepares the library for use before
 * anyone receives the table. load_libcurl stores the outcome of open_libcurl, which opens the
 * library, resolves each function in turn and then runs the global set-up. Callers share that one
 * stored result, whether it is a table or an error.
 */
#include "common/libcurl.h"

#include "common/shared_library.h"

namespace tavorin {
namespace {

Result<Libcurl> open_libcurl() {
  TAVORIN_TRY(SharedLibrary library, SharedLibrary::open(TAVORIN_LIBCURL_SONAME));
  Libcurl table;
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_global_init));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_easy_init));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_easy_cleanup));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_easy_reset));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_easy_setopt));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_easy_perform));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_easy_getinfo));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_easy_strerror));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_slist_append));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_slist_free_all));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_mime_init));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_mime_free));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_mime_addpart));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_mime_name));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_mime_filename));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_mime_type));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_mime_data));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_mime_data_cb));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_share_init));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_share_setopt));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_share_cleanup));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_url));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_url_cleanup));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_url_dup));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_url_set));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_url_get));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_url_strerror));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, curl_free));
  // This goes through the table, so it has to come after the lookups have filled the pointer. If
  // any lookup fails, the function has already returned and the set-up does not run.
  table.curl_global_init(CURL_GLOBAL_DEFAULT);
  return table;
}

}  // namespace

const Result<Libcurl>& load_libcurl() {
  // The one-time initialisation of this static is also what keeps the global set-up from running
  // twice: threads that call at the same moment wait here until open_libcurl has finished, set-up
  // included.
  static const Result<Libcurl> loaded = open_libcurl();
  return loaded;
}

}  // namespace tavorin
