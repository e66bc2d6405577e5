// The window's part of the start-up marks (common/startup_trace.h): the window
// mapped on screen, the first document committed and loaded, and the first
// contentful paint as the page itself timed it. Nothing is connected unless
// the trace is enabled.
//
// The benchmark's bare window uses the same function, so the app and its
// reference are measured the same way.
#pragma once

#include <webkit2/webkit2.h>

namespace tavorin::shell {

// Main thread, before the window is shown and the first page is loaded.
void trace_window_start_up(GtkWindow* window, WebKitWebView* view);

}  // namespace tavorin::shell
