/*
 * Answers WebKit's permission requests for a view. The handler reduces each request to a
 * PermissionAsk, grants decides from that plain value alone, and the handler allows or denies
 * accordingly.
 */
#include "shell/media_permissions.h"

#include <string>

#include "shell/app_config.h"

namespace tavorin::shell {
namespace {

bool view_on_app_origin(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri) return false;
  std::string text(uri);
  std::string origin(kAppOrigin);
  return text == origin || text.rfind(origin + "/", 0) == 0;
}

PermissionAsk ask_of(WebKitWebView* view, WebKitPermissionRequest* request) {
  PermissionAsk ask;
  ask.on_app_origin = view_on_app_origin(view);
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    ask.kind = PermissionKind::kUserMedia;
    ask.audio = webkit_user_media_permission_is_for_audio_device(media);
    ask.video = webkit_user_media_permission_is_for_video_device(media);
    ask.display = webkit_user_media_permission_is_for_display_device(media);
  } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    ask.kind = PermissionKind::kDeviceInfo;
  }
  // A request of neither type keeps the default kOther, which grants refuses.
  return ask;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (grants(ask_of(view, request)))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  // TRUE tells WebKit the request is handled, so its default handling does not run.
  return TRUE;
}

}  // namespace

bool grants(const PermissionAsk& ask) {
  if (!ask.on_app_origin) return false;
  switch (ask.kind) {
    // Audio must be the only device asked for; a mixed request is refused whole.
    case PermissionKind::kUserMedia: return ask.audio && !ask.video && !ask.display;
    case PermissionKind::kDeviceInfo: return true;
    case PermissionKind::kOther: return false;
  }
  return false;
}

void decide_permissions(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace tavorin::shell
