// The start-up benchmark's reference: a bare GTK 3 window with one WebKitGTK web
// view showing a small static page, at the app's window size, with nothing of
// the app around it. It writes the same start-up marks as the app
// (TAVORIN_STARTUP_TRACE), so both are measured the same way.
#include <webkit2/webkit2.h>

#include "common/startup_trace.h"
#include "shell/window_start_up_trace.h"

namespace {

constexpr const char* kStaticPage =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>Bare window</title></head>"
    "<body><h1>Workspace overview</h1><p>A static page in a bare web view.</p></body></html>";

}  // namespace

int main(int argc, char** argv) {
  tavorin::mark_startup("main-entered");
  if (!gtk_init_check(&argc, &argv)) return 1;
  tavorin::mark_startup("gtk-initialized");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 840);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  tavorin::shell::trace_window_start_up(GTK_WINDOW(window), WEBKIT_WEB_VIEW(view));
  tavorin::mark_startup("window-created");
  tavorin::mark_startup("page-requested");
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kStaticPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
