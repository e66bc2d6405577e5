// WindowHost: the platform side of the application in the real window. It owns
// the GTK window and the web view and is the only code that touches them.
//
// Events and channel messages may be sent from any thread; they hop to the main
// loop and are handed to the page through a JavaScript function call with the
// JSON text as an argument (never pasted into script source). Each document load
// bumps a generation number, so a late message for a previous page is dropped.
#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/app.h"

namespace tavorin::shell {

class WindowHost : public AppHost {
 public:
  explicit WindowHost(std::vector<std::string> argv) : argv_(std::move(argv)) {}

  void attach(GtkWindow* window, WebKitWebView* view);
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }

  void deliver_event(const std::string& event, const Json& payload) override;
  bool deliver_channel_message(uint64_t channel_id, uint64_t index, const Json& message) override;
  FolderPick pick_folder(const std::string& title) override;
  void request_exit(int status) override;
  Status relaunch() override;

  // Page listeners made through the shell's listen operation: each event of that
  // name goes to the page channel `channel_id` as its next message, until the
  // listener is removed or the document changes. Any thread.
  uint64_t add_page_listener(std::string event, uint64_t channel_id);
  void remove_page_listener(uint64_t listener_id);

  // Main thread: the page committed a new document.
  void document_changed() { ++generation_; }
  // Main thread: the pointer press that a following start_dragging continues.
  void remember_press(const GdkEventButton& event);
  void begin_move_drag();
  bool maximized() const { return maximized_; }
  void set_maximized(bool value) { maximized_ = value; }

 private:
  void post_to_page(std::string kind, std::string target, uint64_t index, std::string json_text);

  std::vector<std::string> argv_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::atomic<uint64_t> generation_{0};
  std::mutex channel_mutex_;
  std::map<uint64_t, uint64_t> channel_generation_;
  struct PageListener {
    std::string event;
    uint64_t channel_id;
    uint64_t generation;
    uint64_t next_index = 0;
  };
  std::mutex listener_mutex_;
  std::map<uint64_t, PageListener> page_listeners_;
  uint64_t next_listener_id_ = 1;
  struct Press {
    guint button = 0;
    gdouble x_root = 0, y_root = 0;
    guint32 time = 0;
    bool valid = false;
  } press_;
  bool maximized_ = false;
};

}  // namespace tavorin::shell
