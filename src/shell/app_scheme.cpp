/*
 * Answers each web view request under the app scheme out of the embedded files, wholly in memory.
 * register_app_scheme hands WebKit a bare pointer to the files, and on_request gets it back as its
 * user data with every request. The handler looks the path up, then either finishes with a
 * not-found error or wraps the bytes in a stream and finishes with a 200 response and its headers.
 */
#include "shell/app_scheme.h"

#include <libsoup/soup.h>

#include "shell/app_config.h"

namespace tavorin::shell {
namespace {

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* files = static_cast<const EmbeddedFiles*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = files->serve(path ? path : "");
  if (!served) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  // The string moves to the heap because WebKit may read the stream after this handler has
  // returned. GBytes points into it without a copy and deletes it when the last reference goes.
  auto* content = new std::string(std::move(served->bytes));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      content->data(), content->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, content);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, served->mime_type.c_str());
  // The response takes the headers over.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Once headers are set, the content type is taken only from this header.
  soup_message_headers_append(headers, "Content-Type", served->mime_type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (served->content_security_policy)
    soup_message_headers_append(headers, "Content-Security-Policy", served->content_security_policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const EmbeddedFiles& files) {
  // No destroy function is passed and nothing here keeps the files alive, so they must outlive the
  // context.
  webkit_web_context_register_uri_scheme(context, kAppScheme, on_request, const_cast<EmbeddedFiles*>(&files), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace tavorin::shell
