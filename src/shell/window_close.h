// Closing the main window, by its drawn close button or by the window manager:
// the page is first asked to write what it still holds back (autosaves waiting
// on their delay), and the window goes once the page answers or a bounded wait
// has passed, whichever comes first. A page that hangs or has no bridge never
// keeps the window open beyond that wait.
#pragma once

#include <webkit2/webkit2.h>

namespace tavorin::shell {

// How long a close waits for the page's pending writes.
inline constexpr guint kCloseFlushLimitMs = 3000;

// Main thread: routes every close request of `window` through the page's
// flush before the window is destroyed.
void hold_close_for_pending_writes(GtkWindow* window, WebKitWebView* view);

}  // namespace tavorin::shell
