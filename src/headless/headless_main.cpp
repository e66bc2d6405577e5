// tavorin-headless: the native core without the window, for tests and tools.
//
// It runs the same start-up (extensions, storage locations, migrations, account
// state) and the same dispatcher as the window program. Standard input carries one
// JSON object {"cmd": NAME, "args": {...}} per line; standard output carries one
// line per request, in order: {"ok": true, "value": V} or {"ok": false,
// "error": SENTENCE}. Requests are served one after another; task commands still
// run on the task pool and inline commands on this (main) thread.
//
// Channel messages of a request are written before its reply as
// {"channel": ID, "index": N, "message": M}; with --events, events are written as
// {"event": NAME, "payload": P}. The folder picker answers the folder named by
// $TAVORIN_HEADLESS_PICK_FOLDER (unset or empty: cancelled).
//
// The runner takes the window's instance lock: while a window or another runner
// uses the profile it ends at once with status 101 and says so.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "common/app.h"
#include "common/deep_links.h"
#include "lib/dispatcher.h"
#include "lib/single_instance.h"
#include "lib/startup.h"

namespace {

using tavorin::Json;

class HeadlessHost : public tavorin::AppHost {
 public:
  HeadlessHost(std::vector<std::string> argv, bool events) : argv_(std::move(argv)), events_(events) {}

  void write_line(const Json& line) {
    std::lock_guard lock(out_mutex_);
    std::cout << tavorin::dump_json(line) << '\n' << std::flush;
  }

  void deliver_event(const std::string& event, const Json& payload) override {
    if (events_) write_line(Json{{"event", event}, {"payload", payload}});
  }
  bool deliver_channel_message(uint64_t id, uint64_t index, const Json& message) override {
    write_line(Json{{"channel", id}, {"index", index}, {"message", message}});
    return true;
  }
  tavorin::FolderPick pick_folder(const std::string&) override {
    const char* chosen = std::getenv("TAVORIN_HEADLESS_PICK_FOLDER");
    if (!chosen || !*chosen) return std::optional<std::filesystem::path>();
    return std::optional<std::filesystem::path>(chosen);
  }
  void request_exit(int status) override { exit_status_ = status; }
  std::optional<int> exit_status() const { return exit_status_; }
  tavorin::Status relaunch() override {
    std::vector<char*> args;
    for (auto& a : argv_) args.push_back(a.data());
    args.push_back(nullptr);
    std::fflush(nullptr);
    execv("/proc/self/exe", args.data());
    return tavorin::fail(std::strerror(errno));
  }

 private:
  std::vector<std::string> argv_;
  bool events_;
  std::mutex out_mutex_;
  std::atomic<std::optional<int>> exit_status_{};
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  bool events = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--events") == 0) events = true;

  // One writer per profile: the same instance lock as the window. The lock is
  // close-on-exec, so a relaunch's new image takes it again.
  static tavorin::lib::SingleInstance instance;
  if (auto locked = tavorin::lib::SingleInstance::lock_exclusively(instance); !locked)
    tavorin::lib::exit_with_startup_error(locked.error());
  tavorin::lib::prepare_process_or_exit();
  HeadlessHost host(args, events);
  tavorin::App app(host);
  if (auto link = tavorin::deep_link_from_argv(args)) app.set_current_links({*link});
  if (auto setup = tavorin::lib::setup_app(app); !setup)
    tavorin::lib::exit_with_startup_error("Failed to setup app: error encountered during setup hook: " + setup.error());

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto parsed = tavorin::parse_json(line);
    if (!parsed && parsed.error() == tavorin::kJsonTooDeep) {
      host.write_line(Json{{"ok", false}, {"error", tavorin::kJsonTooDeep}});
      continue;
    }
    if (!parsed || !parsed->is_object() || !parsed->contains("cmd") || !(*parsed)["cmd"].is_string()) {
      host.write_line(Json{{"ok", false}, {"error", "Request must be a JSON object with a \"cmd\" text."}});
      continue;
    }
    Json& request = *parsed;
    std::string name = request["cmd"].get<std::string>();
    Json call_args = request.value("args", Json::object());
    std::promise<tavorin::lib::CommandReply> done;
    auto reply = done.get_future();
    bool handled = tavorin::lib::handle_invoke(app, name, std::move(call_args),
                                               [&done](tavorin::lib::CommandReply r) { done.set_value(std::move(r)); });
    if (!handled) {
      host.write_line(Json{{"ok", false}, {"error", tavorin::lib::command_not_found(name)}});
      continue;
    }
    auto result = reply.get();
    if (result.ok)
      host.write_line(Json{{"ok", true}, {"value", Json::parse(result.body)}});
    else
      host.write_line(Json{{"ok", false}, {"error", result.body}});
    if (auto status = host.exit_status()) tavorin::lib::end_process(*status);
  }
  tavorin::lib::end_process(0);
}
