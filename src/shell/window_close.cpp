#include "shell/window_close.h"

namespace tavorin::shell {
namespace {

// One close at a time: a second request while the page is writing waits for
// the same answer instead of starting another flush.
struct PendingClose {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  bool flushing = false;
  bool released = false;
  guint limit_source = 0;
};

PendingClose& pending_close() {
  static PendingClose* state = new PendingClose();  // lives until the process ends
  return *state;
}

// The page's answer is awaited, so an asynchronous write counts as done only
// once the database has answered it.
constexpr const char* kFlushScript =
    "const bridge = window.__TAVORIN_IPC__;"
    "if (bridge && typeof bridge.beforeClose === 'function') await bridge.beforeClose();"
    "return true;";

void release_window() {
  PendingClose& state = pending_close();
  if (state.released) return;
  state.released = true;
  if (state.limit_source) g_source_remove(state.limit_source);
  state.limit_source = 0;
  gtk_widget_destroy(GTK_WIDGET(state.window));
}

void on_page_flushed(GObject* view, GAsyncResult* result, gpointer) {
  // A failed or missing hook closes all the same: the draft copies the page
  // keeps are the second line of defence.
  g_autoptr(JSCValue) answer =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  release_window();
}

gboolean on_flush_limit(gpointer) {
  pending_close().limit_source = 0;
  release_window();
  return G_SOURCE_REMOVE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer) {
  PendingClose& state = pending_close();
  if (state.released) return FALSE;
  if (state.flushing) return TRUE;
  state.flushing = true;
  state.limit_source = g_timeout_add(kCloseFlushLimitMs, on_flush_limit, nullptr);
  webkit_web_view_call_async_javascript_function(state.view, kFlushScript, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_page_flushed, nullptr);
  return TRUE;
}

}  // namespace

void hold_close_for_pending_writes(GtkWindow* window, WebKitWebView* view) {
  PendingClose& state = pending_close();
  state.window = window;
  state.view = view;
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), nullptr);
}

}  // namespace tavorin::shell
