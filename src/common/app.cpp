/*
 * Routes events to native listeners and then to the host, and numbers the messages of each
 * channel. One mutex guards the listeners and the recorded links, and is released before handlers
 * or the host run.
 */
#include "common/app.h"

#include <utility>

namespace tavorin {

App::App(AppHost& host) : host_(host), tasks_("tasks", 256), blocking_("blocking", 64) {}

void App::emit(const std::string& event, const Json& payload) {
  std::vector<std::function<void(const Json&)>> handlers;
  {
    // Handlers are copied out because the mutex is not recursive: one that calls listen() while it
    // was held would deadlock.
    std::lock_guard lock(mutex_);
    auto [begin, end] = listeners_.equal_range(event);
    for (auto it = begin; it != end; ++it) handlers.push_back(it->second);
  }
  for (auto& handler : handlers) handler(payload);
  host_.deliver_event(event, payload);
}

void App::listen(const std::string& event, std::function<void(const Json&)> handler) {
  std::lock_guard lock(mutex_);
  listeners_.emplace(event, std::move(handler));
}

void App::set_current_links(std::vector<std::string> links) {
  std::lock_guard lock(mutex_);
  current_links_ = std::move(links);
}

std::vector<std::string> App::current_links() {
  std::lock_guard lock(mutex_);
  return current_links_;
}

// The index moves along: after sending 0 and 1, the new owner continues at 2.
Channel::Channel(Channel&& other) noexcept
    : app_(std::exchange(other.app_, nullptr)), id_(other.id_), next_index_(other.next_index_) {}

Channel& Channel::operator=(Channel&& other) noexcept {
  app_ = std::exchange(other.app_, nullptr);
  id_ = other.id_;
  next_index_ = other.next_index_;
  return *this;
}

bool Channel::send(const Json& message) {
  if (!app_) return false;
  return app_->host().deliver_channel_message(id_, next_index_++, message);
}

}  // namespace tavorin
