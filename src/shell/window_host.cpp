/*
 * Carries messages from other threads to the page and serves the requests that need the real
 * window. Messages and the folder dialog are wrapped in closures that run on the main loop. A
 * message notes the document generation when it is posted and is dropped if the page has changed
 * by the time it runs. Listeners and channels carry generations too, each map under its own mutex.
 * Until `attach` has set the view, messages are dropped.
 */
#include "shell/window_host.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <memory>

#include "lib/startup.h"
#include "lib/updater/updater_commands.h"
#include "shell/folder_choice.h"

namespace tavorin::shell {
namespace {

// Runs `fn` on the main loop at `priority`.
void on_main(std::function<void()> fn, int priority = G_PRIORITY_DEFAULT) {
  // GLib passes a plain pointer, so the closure lives on the heap until the destroy callback below
  // frees it after its one run.
  auto* boxed = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, priority,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

using FolderPickPromise = std::promise<FolderPick>;

// Main thread, once per dialog: answers the pick and releases the dialog and
// the promise that its show handed over.
void on_folder_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<std::shared_ptr<FolderPickPromise>> answer(static_cast<std::shared_ptr<FolderPickPromise>*>(data));
  g_autoptr(GtkNativeDialog) owned = dialog;
  g_autoptr(GFile) chosen = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
  (*answer)->set_value(folder_pick_from_response(response, chosen));
}

constexpr const char* kDeliverScript =
    "const bridge = window.__TAVORIN_IPC__;"
    "return bridge ? bridge.deliver(kind, target, index, text) : false;";

}  // namespace

void WindowHost::attach(GtkWindow* window, WebKitWebView* view) {
  window_ = window;
  view_ = view;
}

void WindowHost::post_to_page(std::string kind, std::string target, uint64_t index, std::string json_text) {
  // Read here and compared again on the main loop: a message posted at generation 3 is dropped if
  // the document has moved to 4 meanwhile.
  uint64_t generation = generation_.load();
  on_main([this, generation, kind = std::move(kind), target = std::move(target), index, text = std::move(json_text)] {
    if (!view_ || generation != generation_.load()) return;
    // Each key becomes a parameter name in `kDeliverScript`, so the two must change together.
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", "kind", g_variant_new_string(kind.c_str()));
    g_variant_builder_add(&builder, "{sv}", "target", g_variant_new_string(target.c_str()));
    g_variant_builder_add(&builder, "{sv}", "index", g_variant_new_double(static_cast<double>(index)));
    g_variant_builder_add(&builder, "{sv}", "text", g_variant_new_string(text.c_str()));
    webkit_web_view_call_async_javascript_function(view_, kDeliverScript, -1, g_variant_builder_end(&builder), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
  });
}

void WindowHost::deliver_event(const std::string& event, const Json& payload) {
  std::string text = dump_json(payload);
  post_to_page("event", event, 0, text);
  uint64_t now = generation_.load();
  std::lock_guard lock(listener_mutex_);
  for (auto it = page_listeners_.begin(); it != page_listeners_.end();) {
    // Listeners of an earlier document are cleared here, at the next event of whatever name;
    // `document_changed` itself just bumps the counter.
    if (it->second.generation != now) {
      it = page_listeners_.erase(it);
      continue;
    }
    // Each listener counts its own messages from 0, under the lock, so two threads can't hand out
    // the same index.
    if (it->second.event == event)
      post_to_page("channel", std::to_string(it->second.channel_id), it->second.next_index++, text);
    ++it;
  }
}

uint64_t WindowHost::add_page_listener(std::string event, uint64_t channel_id) {
  std::lock_guard lock(listener_mutex_);
  uint64_t id = next_listener_id_++;
  page_listeners_.emplace(id, PageListener{std::move(event), channel_id, generation_.load()});
  return id;
}

void WindowHost::remove_page_listener(uint64_t listener_id) {
  std::lock_guard lock(listener_mutex_);
  page_listeners_.erase(listener_id);
}

bool WindowHost::deliver_channel_message(uint64_t channel_id, uint64_t index, const Json& message) {
  uint64_t now = generation_.load();
  {
    std::lock_guard lock(channel_mutex_);
    // The first message ties the channel to the current generation; `emplace` leaves an existing
    // entry alone. Channel 7 first used at generation 2 answers false once the generation is 3.
    // True means posted, not received.
    auto [it, inserted] = channel_generation_.emplace(channel_id, now);
    if (!inserted && it->second != now) return false;
  }
  post_to_page("channel", std::to_string(channel_id), index, dump_json(message));
  return true;
}

FolderPick WindowHost::pick_folder(const std::string& title) {
  // std::function needs a copyable closure and a promise can't be copied, so it is shared.
  auto answer = std::make_shared<FolderPickPromise>();
  auto future = answer->get_future();
  on_main([this, title, answer] {
    g_autoptr(GtkFileChooserNative) chooser = gtk_file_chooser_native_new(
        title.c_str(), window_, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", "_Cancel");
    if (!chooser) return answer->set_value(fail("the folder dialog could not be created"));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    g_signal_connect(chooser, "response", G_CALLBACK(on_folder_response),
                     new std::shared_ptr<FolderPickPromise>(answer));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    // A shown native dialog does not hold itself: the response takes over this reference.
    g_steal_pointer(&chooser);
  });
  // Blocks until the user answers, so this must run off the main thread: the response arrives
  // through the main loop.
  return future.get();
}

void WindowHost::request_exit(int status) {
  // Lower than the replies' priority: the reply already queued goes out first.
  on_main([status] { lib::end_process(status); }, G_PRIORITY_LOW);
}

Status WindowHost::relaunch() {
  // The lock and the socket are close-on-exec: the new image starts without them
  // and becomes the primary instance; if exec fails this process still holds both.
  std::vector<char*> args;
  for (auto& arg : argv_) args.push_back(arg.data());
  args.push_back(nullptr);
  // A successful exec runs no exit handlers, so output still in stdio buffers would be lost.
  std::fflush(nullptr);
  // The program's file by name, so a release installed over it since the start
  // is what runs; /proc/self/exe would start the old, replaced image again.
  std::string installed = lib::installed_executable_path().string();
  // `execv` returns just on failure, so the running image is tried next; the error answered
  // belongs to that last attempt.
  if (!installed.empty() && ::access(installed.c_str(), X_OK) == 0) execv(installed.c_str(), args.data());
  execv("/proc/self/exe", args.data());
  return fail(std::strerror(errno));
}

void WindowHost::remember_press(const GdkEventButton& event) {
  press_ = {event.button, event.x_root, event.y_root, event.time, true};
}

void WindowHost::begin_move_drag() {
  // Does nothing before the first remembered press or before `attach`.
  if (!press_.valid || !window_) return;
  gtk_window_begin_move_drag(window_, static_cast<gint>(press_.button), static_cast<gint>(press_.x_root),
                             static_cast<gint>(press_.y_root), press_.time);
}

}  // namespace tavorin::shell
