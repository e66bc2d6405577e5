#include "shell/run.h"

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "common/app.h"
#include "common/app_folders.h"
#include "common/deep_links.h"
#include "common/startup_trace.h"
#include "lib/external_url/url_check.h"
#include "lib/single_instance.h"
#include "lib/startup.h"
#include "shell/allocator_tuning.h"
#include "shell/app_config.h"
#include "shell/app_scheme.h"
#include "shell/embedded_files.h"
#include "shell/ipc_bridge.h"
#include "shell/media_permissions.h"
#include "shell/page_extension_install.h"
#include "shell/script_heap_policy.h"
#include "shell/window_close.h"
#include "shell/window_host.h"
#include "shell/window_start_up_trace.h"

namespace tavorin::shell {
namespace {

struct Shell {
  lib::SingleInstance instance;
  std::unique_ptr<WindowHost> host;
  std::unique_ptr<App> app;
  std::unique_ptr<EmbeddedFiles> files;
  std::unique_ptr<IpcBridge> bridge;
  bool automation = false;
  // Journeys without a sound device record WebKit's mock microphone instead.
  bool mock_capture = false;
};

Shell& shell() {
  static Shell* instance = new Shell();  // lives until the process ends
  return *instance;
}

// The window's own data and cache folders; without any home they are taken
// relative to the working directory.
std::string app_folder_text(XdgFolder which, const char* below_home) {
  auto folder = app_folder(which);
  return folder ? folder->string() : std::string(below_home) + "/" + kAppIdentifier;
}

std::string data_dir() { return app_folder_text(XdgFolder::kData, ".local/share"); }
std::string cache_dir() { return app_folder_text(XdgFolder::kCache, ".cache"); }

bool on_app_origin(const char* uri) {
  if (!uri) return false;
  std::string text(uri);
  return text == kAppOrigin || text.rfind(std::string(kAppOrigin) + "/", 0) == 0;
}

bool is_web_address(const char* uri) { return uri && lib::parse_web_url(uri).has_value(); }

// The window stays on the app origin and no second web view is ever made; a
// frame of the page (the article reader's) may show a web page.
//
// WebKit's navigation action does not say which frame it is for (its frame name
// is only a link's target), so an http or https navigation is admitted here and
// the window's own one is refused at its response, which WebKit does mark as the
// main frame's, before anything of it is committed. Sandboxed frames cannot
// navigate the window at all; this guards against the app's own links.
//
// A new window asked for an http or https address (a link of the article
// reader's copy, which opens every link that way) goes to the system browser
// instead, as open_external_url would send it.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* uri = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response));
    if (on_app_origin(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    if (uri && lib::validate_http_url(uri, "link")) g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  bool targeted = webkit_navigation_action_get_frame_name(action) != nullptr;
  // "about:srcdoc" is only ever the document of a frame given its source inline
  // (the article reader's cleaned copy); no navigation of the window reaches it.
  bool allowed = on_app_origin(uri) || (uri && std::strcmp(uri, "about:srcdoc") == 0) ||
                 (targeted && uri && std::strcmp(uri, "about:blank") == 0) || is_web_address(uri);
  if (allowed)
    webkit_policy_decision_use(decision);
  else
    webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A web address the window itself began to load is stopped at once (its
// response would be refused anyway), and one that failed shows no error page in
// place of the app.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError*, gpointer) {
  return on_app_origin(uri) ? FALSE : TRUE;
}

// How long after the first document has loaded its page is taken to have
// settled: its first calls are answered well within it.
constexpr guint kFirstPageSettleSeconds = 3;

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED && is_web_address(webkit_web_view_get_uri(view))) webkit_web_view_stop_loading(view);
  if (event == WEBKIT_LOAD_COMMITTED) shell().host->document_changed();
  static bool start_up_memory_given_back = false;
  if (event == WEBKIT_LOAD_FINISHED && !start_up_memory_given_back) {
    start_up_memory_given_back = true;
    g_timeout_add_seconds(
        kFirstPageSettleSeconds,
        +[](gpointer) -> gboolean {
          give_back_freed_memory();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer) {
  shell().host->remember_press(*event);
  return FALSE;  // the page still gets the click
}

// Links handed over by later launches. They are acknowledged on the acceptor
// thread from the moment this process holds the instance lock, but delivered on
// the main thread only once the setup hook has finished, so the account
// start-up already listens for them.
struct HandedOverLinks {
  std::mutex mutex;
  std::vector<std::string> pending;
  bool serving = false;
};

HandedOverLinks& handed_over_links() {
  static HandedOverLinks* links = new HandedOverLinks();  // read by the acceptor thread until the end
  return *links;
}

// Main thread.
gboolean deliver_handed_over_links(gpointer) {
  std::vector<std::string> links;
  {
    std::lock_guard lock(handed_over_links().mutex);
    links.swap(handed_over_links().pending);
  }
  for (const auto& link : links) {
    shell().app->set_current_links({link});
    shell().app->emit(kDeepLinkEvent, Json::array({link}));
  }
  return G_SOURCE_REMOVE;
}

// Acceptor thread. The running window is neither raised nor focused; only a
// lone deep link counts.
void on_hand_over(lib::HandOver hand_over) {
  auto link = deep_link_from_argv(hand_over.argv);
  if (!link) return;
  std::lock_guard lock(handed_over_links().mutex);
  handed_over_links().pending.push_back(std::move(*link));
  if (handed_over_links().serving) g_idle_add(deliver_handed_over_links, nullptr);
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer) { return shell().host->view(); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  webkit_application_info_set_version(info, 0, 9, 4);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), nullptr);
}

GtkWindow* create_window(WebKitWebView* view) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_window_set_default_size(GTK_WINDOW(window), kWindowWidth, kWindowHeight);
  GdkGeometry hints{};
  hints.min_width = kWindowMinWidth;
  hints.min_height = kWindowMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { lib::end_process(0); }), nullptr);
  return GTK_WINDOW(window);
}

// The storage half of the setup hook on a thread of its own, so the databases
// are migrated while the web view and the window are built. It starts after GTK
// has initialised, because GTK may change the environment that the storage
// resolution reads. Without a thread to spare it runs where it is awaited.
std::future<Status> start_storage_setup() {
  try {
    return std::async(std::launch::async, lib::setup_storage);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, lib::setup_storage);
  }
}

}  // namespace

int run(int argc, char** argv) {
  keep_freed_memory_for_reuse();
  collect_script_heap_in_full();
  mark_startup("main-entered");
  Shell& s = shell();
  // The raw command line, before GTK takes its own options out of it.
  std::vector<std::string> raw_argv(argv, argv + argc);
  const char* e2e = std::getenv("TAVORIN_E2E");
  for (const auto& arg : raw_argv)
    if (arg == "--automation" && e2e && std::strcmp(e2e, "1") == 0) s.automation = true;
  const char* mock_capture = std::getenv("TAVORIN_E2E_MOCK_CAPTURE");
  s.mock_capture = s.automation && mock_capture && std::strcmp(mock_capture, "1") == 0;

  // First of all: a later launch hands over and leaves before touching storage.
  auto role = lib::SingleInstance::acquire(s.instance, raw_argv);
  if (!role) lib::exit_with_startup_error("error while running Tavorin: " + role.error());
  if (role.value() == lib::SingleInstance::Role::kHandedOver) lib::end_process(0);
  // From the moment the lock is held: a later launch during a long start-up is
  // acknowledged at once instead of waiting, timing out and sending again.
  s.instance.accept_in_background(on_hand_over);
  mark_startup("single-instance-held");

  lib::prepare_process_or_exit();
  if (!s.automation) {
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  g_set_prgname(kIdentifier);
  g_set_application_name(kProductName);
  if (!gtk_init_check(&argc, &argv)) lib::exit_with_startup_error("error while running Tavorin: cannot open display");
  mark_startup("gtk-initialized");
  std::future<Status> storage_setup = start_storage_setup();

  s.host = std::make_unique<WindowHost>(raw_argv);
  s.app = std::make_unique<App>(*s.host);
  if (auto link = deep_link_from_argv(raw_argv)) s.app->set_current_links({*link});
  s.files = std::make_unique<EmbeddedFiles>(embedded_asset_data());
  mark_startup("embedded-files-ready");

  WebKitWebsiteDataManager* data_manager =
      webkit_website_data_manager_new("base-data-directory", (data_dir() + "/webview").c_str(), "base-cache-directory",
                                      (cache_dir() + "/webview").c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  register_app_scheme(context, *s.files);
  // The bridge's web process module: without it the page has no way to call.
  auto module_folder = install_page_extension(cache_dir(), embedded_page_extension());
  if (!module_folder) lib::exit_with_startup_error("error while running Tavorin: " + module_folder.error());
  webkit_web_context_set_web_extensions_directory(context, module_folder->c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_string(kAppOrigin));
  if (s.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }
  mark_startup("web-context-ready");

  WebKitUserContentManager* content_manager = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content_manager, "is-controlled-by-automation", s.automation, nullptr));
  s.bridge = std::make_unique<IpcBridge>(*s.app, *s.host);
  s.bridge->install(content_manager, view);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  // The meeting-notes page records the microphone and decodes uploaded audio
  // and video with Web Audio.
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_mock_capture_devices(settings, s.mock_capture);
  decide_permissions(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), nullptr);

  GtkWindow* window = create_window(view);
  s.host->attach(window, view);
  hold_close_for_pending_writes(window, view);
  trace_window_start_up(window, view);
  mark_startup("window-created");

  // Setup hook: the front end draws its own title bar. The first page is asked
  // for before the hook waits on the databases, so WebKit starts its web process
  // meanwhile; the page's calls are dispatched only by the main loop, which runs
  // once storage, migrations and the account are settled.
  gtk_window_set_decorated(window, FALSE);
  mark_startup("page-requested");
  webkit_web_view_load_uri(view, (std::string(kAppOrigin) + "/").c_str());
  constexpr const char* kSetupFailed = "Failed to setup app: error encountered during setup hook: ";
  if (auto storage = storage_setup.get(); !storage) lib::exit_with_startup_error(kSetupFailed + storage.error());
  if (auto account = lib::setup_account(*s.app); !account) lib::exit_with_startup_error(kSetupFailed + account.error());
  {
    std::lock_guard lock(handed_over_links().mutex);
    handed_over_links().serving = true;
  }
  deliver_handed_over_links(nullptr);

  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_main();
  lib::end_process(0);
}

}  // namespace tavorin::shell
