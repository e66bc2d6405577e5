// What the window lets its page use of the machine's devices. The meeting page
// records the microphone from the app's own top-level page; nothing may film,
// share the screen, locate, notify or take any other permission. The device
// list with its labels (the microphone picker) is given to the app's page.
#pragma once

#include <webkit2/webkit2.h>

namespace tavorin::shell {

enum class PermissionKind { kUserMedia, kDeviceInfo, kOther };

struct PermissionAsk {
  PermissionKind kind = PermissionKind::kOther;
  bool audio = false;
  bool video = false;
  bool display = false;
  // The view shows a page of the app's own origin.
  bool on_app_origin = false;
};

// Whether the request is granted: a user-media request for audio alone, or a
// device-info request, while the view is on the app origin; nothing else.
bool grants(const PermissionAsk& ask);

// Connects the view's "permission-request" handler. Requests from frames below
// the top-level page never get this far: the page's web process module takes
// the media devices out of every frame but the top one.
void decide_permissions(WebKitWebView* view);

}  // namespace tavorin::shell
