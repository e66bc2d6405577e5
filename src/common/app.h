// App: the application handle every command receives.
//
// It owns the two worker pools (tasks and blocking work), the registry of managed
// state (only the account state is registered), the native event listeners, and
// the `AppHost`: the platform side (the real window or the headless runner) that
// delivers events and channel messages to the page, runs dialogs and ends the
// process.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "common/task_pool.h"

namespace tavorin {

// The answer of a folder chooser: the chosen folder, nullopt when the user
// cancelled, or why no folder could be had (the dialog failed, or the choice has
// no local path, such as a network location).
using FolderPick = Result<std::optional<std::filesystem::path>>;

class AppHost {
 public:
  virtual ~AppHost() = default;
  // Delivers an event to the page(s). Any thread.
  virtual void deliver_event(const std::string& event, const Json& payload) = 0;
  // Delivers one channel message; false when the page that owned the channel is gone.
  virtual bool deliver_channel_message(uint64_t channel_id, uint64_t index, const Json& message) = 0;
  // Shows the native folder chooser and waits for the answer. Called from a
  // worker thread; the dialog itself runs on the main thread.
  virtual FolderPick pick_folder(const std::string& title) = 0;
  // Asks the event loop to end the process with `status` once the replies already
  // under way have been sent. Returns at once.
  virtual void request_exit(int status) = 0;
  // Restarts the executable with the arguments of this process. Returns only when
  // the restart could not be made, with the system's reason.
  virtual Status relaunch() = 0;
};

class App {
 public:
  explicit App(AppHost& host);

  TaskPool& tasks() { return tasks_; }
  TaskPool& blocking() { return blocking_; }
  AppHost& host() { return host_; }

  // Emits an event to the page and to every native listener of that name.
  void emit(const std::string& event, const Json& payload);
  void listen(const std::string& event, std::function<void(const Json&)> handler);

  // The deep link recorded at launch or handed over by a later launch.
  void set_current_links(std::vector<std::string> links);
  std::vector<std::string> current_links();

  template <typename T>
  void manage(std::shared_ptr<T> state) {
    std::lock_guard lock(mutex_);
    state_[std::type_index(typeid(T))] = std::move(state);
  }
  template <typename T>
  std::shared_ptr<T> state() {
    std::lock_guard lock(mutex_);
    auto it = state_.find(std::type_index(typeid(T)));
    return it == state_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  AppHost& host_;
  TaskPool tasks_;
  TaskPool blocking_;
  std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> state_;
  std::multimap<std::string, std::function<void(const Json&)>> listeners_;
  std::vector<std::string> current_links_;
};

// A streaming channel passed by the page under one argument key.
//
// Move-only: the page delivers messages in index order and waits for the next
// index, so a copy that started again at 0 would stall it for ever. A moved-from
// channel sends nothing.
class Channel {
 public:
  Channel(App& app, uint64_t id) : app_(&app), id_(id) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  Channel(Channel&& other) noexcept;
  Channel& operator=(Channel&& other) noexcept;

  // Sends the next message in order; false when the receiving page is gone.
  bool send(const Json& message);
  uint64_t id() const { return id_; }

 private:
  App* app_;
  uint64_t id_;
  uint64_t next_index_ = 0;
};

}  // namespace tavorin
