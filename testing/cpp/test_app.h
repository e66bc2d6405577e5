// A test application handle: records events and channel messages, answers the
// folder picker from a preset, and never ends the process.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "common/app.h"
#include "lib/dispatcher.h"

namespace tavorin::testing {

class RecordingHost : public AppHost {
 public:
  void deliver_event(const std::string& event, const Json& payload) override;
  bool deliver_channel_message(uint64_t id, uint64_t index, const Json& message) override;
  FolderPick pick_folder(const std::string& title) override;
  void request_exit(int status) override;
  Status relaunch() override;
  std::string relaunch_failure = "relaunch is not possible in a test";

  std::vector<std::pair<std::string, Json>> events();
  std::vector<Json> channel_messages();
  std::optional<int> exit_requested();
  std::optional<std::filesystem::path> next_pick;
  // When set, the chooser fails with this cause instead.
  std::optional<std::string> next_pick_failure;
  bool channel_open = true;

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> events_;
  std::vector<Json> channel_messages_;
  std::optional<int> exit_status_;
};

// An App over a RecordingHost.
struct TestApp {
  RecordingHost host;
  App app{host};
};

// Dispatches one call through the program's command table and waits for the
// reply; nullopt when the name is unknown.
std::optional<lib::CommandReply> invoke(App& app, const std::string& name, Json args = Json::object(),
                                        lib::ReplyForm form = lib::ReplyForm::kText);

}  // namespace tavorin::testing
