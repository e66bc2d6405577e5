/*
 * Stands in for the desktop host and turns callback replies into blocking calls. Deliveries are
 * stored under one mutex, and the getters return copies under it, so a test can read while another
 * thread delivers.
 */
#include "testing/cpp/test_app.h"

#include <future>
#include <stdexcept>

namespace tavorin::testing {

void RecordingHost::deliver_event(const std::string& event, const Json& payload) {
  std::lock_guard lock(mutex_);
  events_.emplace_back(event, payload);
}

bool RecordingHost::deliver_channel_message(uint64_t, uint64_t, const Json& message) {
  std::lock_guard lock(mutex_);
  // The message is recorded even when channel_open is false; only the answer changes.
  channel_messages_.push_back(message);
  return channel_open;
}

FolderPick RecordingHost::pick_folder(const std::string&) {
  // A preset failure wins over next_pick. Neither is guarded by the mutex, so set them before the
  // call.
  if (next_pick_failure) return fail(*next_pick_failure);
  return next_pick;
}

void RecordingHost::request_exit(int status) {
  std::lock_guard lock(mutex_);
  exit_status_ = status;
}

Status RecordingHost::relaunch() { return fail(relaunch_failure); }

std::vector<std::pair<std::string, Json>> RecordingHost::events() {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<Json> RecordingHost::channel_messages() {
  std::lock_guard lock(mutex_);
  return channel_messages_;
}

std::optional<int> RecordingHost::exit_requested() {
  std::lock_guard lock(mutex_);
  return exit_status_;
}

std::optional<lib::CommandReply> invoke(App& app, const std::string& name, Json args, lib::ReplyForm form) {
  // Shared ownership keeps the promise alive for as long as the callback is held, and makes the
  // lambda copyable.
  auto done = std::make_shared<std::promise<lib::CommandReply>>();
  auto future = done->get_future();
  if (!lib::handle_invoke(
          app, name, std::move(args), [done](lib::CommandReply r) { done->set_value(std::move(r)); }, form))
    return std::nullopt;
  return future.get();
}

}  // namespace tavorin::testing
