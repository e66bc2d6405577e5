/*
 * Answers an operation named by the page by looking the name up in one fixed table and calling the
 * function stored there. The table is also the permission list, since a name without an entry is
 * refused before its arguments are looked at. Entries check their own arguments, then ask GTK, the
 * window host, the application or std::filesystem. Actions with nothing to report answer JSON
 * null. Entries call GTK directly, which ties them to the main thread.
 */
#include "shell/shell_operations.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "shell/app_config.h"

namespace tavorin::shell {
namespace {

namespace fs = std::filesystem;
using Operation = std::function<Result<Json>(App&, WindowHost&, const Json&)>;

Result<std::string> text_arg(const Json& args, const char* key) {
  // The order of the checks matters: `args[key]` on a const object needs the key to exist, so
  // `contains` comes before it. A number or null under the key is refused like a missing one, not
  // converted to text.
  if (!args.is_object() || !args.contains(key) || !args[key].is_string())
    return fail(std::string("Missing text argument `") + key + "`.");
  return args[key].get<std::string>();
}

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset: `TMPDIR=` still gives `/tmp`, where an empty
  // folder would turn paths joined to it into relative ones.
  return v && *v ? std::string(v) : fallback;
}

Result<Json> resolve_directory(const Json& args) {
  TAVORIN_TRY(std::string which, text_arg(args, "directory"));
  // The same folders storage and the window use; "/" stands in for a missing home.
  auto home_path = home_folder();
  std::string home = home_path ? home_path->string() : "/";
  auto xdg_text = [&](XdgFolder which, const char* below_home) {
    auto folder = xdg_folder(which);
    return folder ? folder->string() : home + below_home;
  };
  std::string config = xdg_text(XdgFolder::kConfig, "/.config");
  std::string data = xdg_text(XdgFolder::kData, "/.local/share");
  std::string cache = xdg_text(XdgFolder::kCache, "/.cache");
  // Built anew on each call, so a changed `TMPDIR` shows up at the next one. `localData` repeats
  // `data` and `appLocalData` repeats `appData`, as XDG has a single data folder for the user.
  const std::map<std::string, std::string> dirs = {
      {"home", home},
      {"config", config},
      {"data", data},
      {"localData", data},
      {"cache", cache},
      {"temp", env_or("TMPDIR", "/tmp")},
      {"appConfig", config + "/" + kIdentifier},
      {"appData", data + "/" + kIdentifier},
      {"appLocalData", data + "/" + kIdentifier},
      {"appCache", cache + "/" + kIdentifier},
      {"document", home + "/Documents"},
      {"download", home + "/Downloads"},
  };
  auto it = dirs.find(which);
  if (it == dirs.end()) return fail("Unknown directory kind: " + which);
  return Json(it->second);
}

// Accepts JSON integers held as unsigned, so 7 passes while -1, 7.0 and "7" are refused. Listener
// and channel ids are uint64_t, and this keeps a negative number from wrapping round to a huge id.
Result<uint64_t> whole_number_arg(const Json& args, const char* key) {
  if (!args.is_object() || !args.contains(key) || !args[key].is_number_unsigned())
    return fail(std::string("Missing whole-number argument `") + key + "`.");
  return args[key].get<uint64_t>();
}

// Deep links and the account events are raised by the core alone: a page that
// could emit them would feed the sign-in a callback of its own making, or tell
// every listener that the user signed in or out.
bool raised_only_by_core(std::string_view event) {
  return event.rfind("deep-link://", 0) == 0 || event.rfind("auth://", 0) == 0;
}

Result<Json> emit_from_page(App& app, const Json& args) {
  TAVORIN_TRY(std::string event, text_arg(args, "event"));
  if (raised_only_by_core(event)) return fail(core_only_event(event));
  // `value` throws on anything but an object; `text_arg` has already proved that `args` is one. An
  // absent payload is sent as null.
  app.emit(event, args.value("payload", Json(nullptr)));
  return Json(nullptr);
}

Json size_json(int width, int height) { return Json{{"width", width}, {"height", height}}; }

// Built on the first call and kept for the life of the process. `std::less<>` lets `find` take the
// caller's string_view without making a std::string. An entry added here is callable by the page
// at once.
const std::map<std::string, Operation, std::less<>>& granted_operations() {
  static const std::map<std::string, Operation, std::less<>> ops = {
      {"plugin:app|name", [](auto&, auto&, auto&) -> Result<Json> { return Json(kProductName); }},
      {"plugin:app|version", [](auto&, auto&, auto&) -> Result<Json> { return Json(kVersion); }},
      {"plugin:app|identifier", [](auto&, auto&, auto&) -> Result<Json> { return Json(kIdentifier); }},
      // `handler` is the id of a page channel (the number in its token): every
      // later event of that name arrives there. Answers the listener's id.
      {"plugin:event|listen",
       [](App&, WindowHost& h, const Json& args) -> Result<Json> {
         // Both arguments are checked before the listener is added, so a bad request leaves
         // nothing registered. `unlisten` later expects the answered id as `eventId`, not the
         // channel number.
         TAVORIN_TRY(std::string event, text_arg(args, "event"));
         TAVORIN_TRY(uint64_t channel, whole_number_arg(args, "handler"));
         return Json(h.add_page_listener(std::move(event), channel));
       }},
      {"plugin:event|unlisten",
       [](App&, WindowHost& h, const Json& args) -> Result<Json> {
         TAVORIN_TRY(uint64_t id, whole_number_arg(args, "eventId"));
         h.remove_page_listener(id);
         return Json(nullptr);
       }},
      {"plugin:event|emit", [](App& app, WindowHost&, const Json& args) { return emit_from_page(app, args); }},
      {"plugin:event|emit_to", [](App& app, WindowHost&, const Json& args) { return emit_from_page(app, args); }},
      {"plugin:window|minimize",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         gtk_window_iconify(h.window());
         return Json(nullptr);
       }},
      {"plugin:window|toggle_maximize",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         if (gtk_window_is_maximized(h.window()))
           gtk_window_unmaximize(h.window());
         else
           gtk_window_maximize(h.window());
         return Json(nullptr);
       }},
      {"plugin:window|close",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         // This raises `delete-event` as a window manager's close does, instead of destroying the
         // window, so the handler in window_close.cpp can first let the page write.
         gtk_window_close(h.window());
         return Json(nullptr);
       }},
      {"plugin:window|start_dragging",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         h.begin_move_drag();
         return Json(nullptr);
       }},
      {"plugin:window|is_maximized",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         // `gboolean` is an int, so without the cast the page would receive 1 or 0 instead of true
         // or false.
         return Json(bool(gtk_window_is_maximized(h.window())));
       }},
      {"plugin:window|is_minimized",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         // The GdkWindow exists once the widget is realised; before that the query answers false.
         // The `&&` also turns the masked state bits into a bool.
         GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(h.window()));
         return Json(w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED));
       }},
      {"plugin:window|is_fullscreen",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(h.window()));
         return Json(w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_FULLSCREEN));
       }},
      {"plugin:window|is_focused",
       [](App&, WindowHost& h, const Json&) -> Result<Json> { return Json(bool(gtk_window_is_active(h.window()))); }},
      {"plugin:window|is_decorated",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         return Json(bool(gtk_window_get_decorated(h.window())));
       }},
      {"plugin:window|is_visible",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         return Json(bool(gtk_widget_get_visible(GTK_WIDGET(h.window()))));
       }},
      {"plugin:window|is_resizable",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         return Json(bool(gtk_window_get_resizable(h.window())));
       }},
      {"plugin:window|is_closable", [](auto&, auto&, auto&) -> Result<Json> { return Json(true); }},
      {"plugin:window|is_maximizable", [](auto&, auto&, auto&) -> Result<Json> { return Json(true); }},
      {"plugin:window|is_minimizable", [](auto&, auto&, auto&) -> Result<Json> { return Json(true); }},
      {"plugin:window|is_always_on_top", [](auto&, auto&, auto&) -> Result<Json> { return Json(false); }},
      {"plugin:window|is_enabled", [](auto&, auto&, auto&) -> Result<Json> { return Json(true); }},
      {"plugin:window|title",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         // GTK gives null for a window without a title, and a Json string can't be built from a
         // null pointer.
         const char* title = gtk_window_get_title(h.window());
         return Json(title ? title : "");
       }},
      {"plugin:window|scale_factor",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         return Json(gtk_widget_get_scale_factor(GTK_WIDGET(h.window())));
       }},
      {"plugin:window|inner_size",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         // Measures the web view, not the window, so anything laid out beside it is left out. The
         // numbers are GTK's logical pixels: at a scale factor of 2, a width of 800 covers 1600
         // device pixels.
         GtkAllocation a;
         gtk_widget_get_allocation(GTK_WIDGET(h.view()), &a);
         return size_json(a.width, a.height);
       }},
      {"plugin:window|outer_size",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         int w = 0, ht = 0;
         gtk_window_get_size(h.window(), &w, &ht);
         return size_json(w, ht);
       }},
      {"plugin:window|outer_position",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         int x = 0, y = 0;
         gtk_window_get_position(h.window(), &x, &y);
         return Json{{"x", x}, {"y", y}};
       }},
      // The client area's top-left on the screen: below and right of any frame a
      // window manager draws, which the outer position includes.
      {"plugin:window|inner_position",
       [](App&, WindowHost& h, const Json&) -> Result<Json> {
         int x = 0, y = 0;
         if (GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(h.window())))
           gdk_window_get_origin(w, &x, &y);
         else
           gtk_window_get_position(h.window(), &x, &y);
         return Json{{"x", x}, {"y", y}};
       }},
      {"plugin:window|theme",
       [](App&, WindowHost&, const Json&) -> Result<Json> {
         // `g_object_get` writes a whole gboolean through this pointer, so the variable can't be a
         // C++ bool, which is smaller.
         gboolean dark = FALSE;
         g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
         return Json(dark ? "dark" : "light");
       }},
      {"plugin:path|resolve_directory", [](auto&, auto&, const Json& a) { return resolve_directory(a); }},
      {"plugin:path|join",
       [](App&, WindowHost&, const Json& args) -> Result<Json> {
         if (!args.contains("paths") || !args["paths"].is_array()) return fail("Missing list argument `paths`.");
         fs::path joined;
         // `/=` adds a separator where needed, but an absolute part replaces what came before:
         // `/a`, `b`, `../c` gives `/a/c` after normalising, while `/a`, `/b` gives `/b`. Entries
         // that aren't strings are skipped, and an empty list answers an empty string.
         for (const auto& part : args["paths"])
           if (part.is_string()) joined /= part.get<std::string>();
         return Json(joined.lexically_normal().string());
       }},
      {"plugin:path|normalize",
       [](App&, WindowHost&, const Json& args) -> Result<Json> {
         TAVORIN_TRY(std::string p, text_arg(args, "path"));
         // Works on the text alone: `/a/./b/../c` becomes `/a/c` whether or not the path exists,
         // and symbolic links are not followed.
         return Json(fs::path(p).lexically_normal().string());
       }},
      {"plugin:path|dirname",
       [](App&, WindowHost&, const Json& args) -> Result<Json> {
         TAVORIN_TRY(std::string p, text_arg(args, "path"));
         // A trailing slash counts as an empty last part, so `/a/b` gives `/a` but `/a/b/` gives
         // `/a/b`. A bare `b` gives an empty string.
         return Json(fs::path(p).parent_path().string());
       }},
      {"plugin:path|basename",
       [](App&, WindowHost&, const Json& args) -> Result<Json> {
         TAVORIN_TRY(std::string p, text_arg(args, "path"));
         return Json(fs::path(p).filename().string());
       }},
      {"plugin:path|extname",
       [](App&, WindowHost&, const Json& args) -> Result<Json> {
         TAVORIN_TRY(std::string p, text_arg(args, "path"));
         std::string ext = fs::path(p).extension().string();
         // `extension` keeps the dot and starts at the last one: `x.tar.gz` gives `.gz`, answered
         // as `gz`. `.profile` has no extension by this rule, and `substr(1)` on an empty string
         // would throw, hence the test.
         return Json(ext.empty() ? ext : ext.substr(1));
       }},
      {"plugin:path|is_absolute",
       [](App&, WindowHost&, const Json& args) -> Result<Json> {
         TAVORIN_TRY(std::string p, text_arg(args, "path"));
         return Json(fs::path(p).is_absolute());
       }},
      {"plugin:deep-link|get_current",
       [](App& app, WindowHost&, const Json&) -> Result<Json> {
         auto links = app.current_links();
         return links.empty() ? Json(nullptr) : Json(links);
       }},
  };
  return ops;
}

}  // namespace

std::string core_only_event(std::string_view event) {
  return "The event " + std::string(event) + " can only be raised by Tavorin itself.";
}

std::string not_allowed_by_acl(std::string_view operation) {
  return "Command " + std::string(operation) + " not allowed by ACL";
}

Result<Json> run_shell_operation(App& app, WindowHost& host, std::string_view operation, const Json& args) {
  const auto& ops = granted_operations();
  auto it = ops.find(operation);
  if (it == ops.end()) return fail(not_allowed_by_acl(operation));
  return it->second(app, host, args);
}

}  // namespace tavorin::shell
