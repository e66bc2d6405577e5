/*
 * Sets the start-up marks of one window through signal handlers that disconnect themselves after
 * their first use. The window's "map-event" gives one mark, and the view's "load-changed" gives
 * the commit and finish marks. The finish also starts a script in the page, whose answer arrives
 * later in on_first_paint and carries the page's own times for the last two marks.
 */
#include "shell/window_start_up_trace.h"

#include <cstdio>
#include <string>

#include "common/startup_trace.h"

namespace tavorin::shell {
namespace {

// Answers "<time origin> <first contentful paint>" in unix ms once the page has
// painted content; the buffered observer also sees a paint that came before it.
constexpr const char* kFirstPaintScript = R"JS(
return await new Promise((resolve) => {
  const answer = (entry) =>
    resolve(`${performance.timeOrigin} ${performance.timeOrigin + entry.startTime}`);
  const find = () => performance.getEntriesByName("first-contentful-paint")[0];
  const early = find();
  if (early) return answer(early);
  new PerformanceObserver((list, observer) => {
    const entry = find();
    if (!entry) return;
    observer.disconnect();
    answer(entry);
  }).observe({ type: "paint", buffered: true });
});
)JS";

// Disconnects itself, so hiding and showing the window again sets no second mark. FALSE lets GTK
// go on handling the event.
gboolean on_map(GtkWidget* window, GdkEvent*, gpointer) {
  mark_startup("window-mapped");
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_map), nullptr);
  return FALSE;
}

void on_first_paint(GObject* view, GAsyncResult* result, gpointer) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    std::fprintf(stderr, "tavorin-startup first paint unknown: %s\n", error ? error->message : "no answer");
    return;
  }
  g_autofree char* text = jsc_value_to_string(value);
  double origin = 0, paint = 0;
  // Both numbers must parse, or neither mark is set.
  if (!text || std::sscanf(text, "%lf %lf", &origin, &paint) != 2) return;
  mark_startup_at("navigation-start", origin);
  mark_startup_at("first-contentful-paint", paint);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // The commit comes before the finish, so the handler must stay connected between the two; other
  // load events set nothing.
  if (event == WEBKIT_LOAD_COMMITTED) mark_startup("page-committed");
  if (event != WEBKIT_LOAD_FINISHED) return;
  mark_startup("page-loaded");
  // Only the first document of the run counts.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), nullptr);
  // The text is run as a function body, which is why it may use return and await. -1 means that it
  // ends at its null byte.
  webkit_web_view_call_async_javascript_function(view, kFirstPaintScript, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_first_paint, nullptr);
}

}  // namespace

void trace_window_start_up(GtkWindow* window, WebKitWebView* view) {
  if (!startup_trace_enabled()) return;
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace tavorin::shell
