/*
 * Spawns the Node script with pipes on its standard input and output, and waits for one line of
 * JSON that names its addresses and CA bundle. From then on the test talks to it over HTTPS:
 * control() carries the scripting and log calls, and the other methods are built on it. If no
 * usable line arrives, web_base_ stays empty and running() is false. The input pipe stays open for
 * the life of the object and is closed to begin the shutdown.
 */
#include "testing/cpp/fake_hosted_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "common/child_process.h"
#include "common/http_client.h"

extern char** environ;

namespace tavorin::testing::fakes {
namespace {

// Gives "" on timeout, end of input or a read error, dropping a partial line. Polling in steps of
// 200 ms lets the deadline be checked while the child is silent.
std::string read_first_line(int fd, std::chrono::milliseconds limit) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) break;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return "";
}

}  // namespace

FakeHostedService::FakeHostedService() {
  auto node = find_program("node");
  if (!node) return;
  std::string script = std::string(TAVORIN_SOURCE_DIR) + "/testing/node/fake-hosted-service.js";
  std::vector<std::string> argv = {*node, script};
  std::vector<char*> c_argv;
  // These pointers refer into the strings of argv, which must stay unchanged until the spawn is
  // done.
  for (auto& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);
  int in_pipe[2], out_pipe[2];
  // With close-on-exec the child keeps only the copies made by dup2. Otherwise it would inherit
  // the write end of its own input and never see that input end.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  int spawned = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, c_argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends; while it held out_pipe[1], the read below could not see end
  // of file if the child died.
  close(in_pipe[0]);
  close(out_pipe[1]);
  to_child_ = in_pipe[1];
  if (spawned != 0) {
    pid_ = -1;
    close(out_pipe[0]);
    return;
  }
  std::string first = read_first_line(out_pipe[0], std::chrono::seconds(30));
  close(out_pipe[0]);
  auto ready = parse_json(first);
  if (!ready || !ready->is_object()) return;
  web_base_ = ready->value("webBase", "");
  api_base_ = ready->value("apiBase", "");
  ca_bundle_ = ready->value("caBundle", "");
}

FakeHostedService::~FakeHostedService() {
  // The input is closed first, then the child has 100 waits of 50 ms, about 5 seconds, to exit.
  // After that it is killed, and the last waitpid reaps it so no zombie stays.
  if (to_child_ >= 0) close(to_child_);
  if (pid_ > 0) {
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
}

Json FakeHostedService::control(const std::string& method, const std::string& route, const Json& body) {
  http::Request request;
  auto url = http::Url::parse(web_base_ + "__control/" + route);
  if (!url) throw std::runtime_error("the fake hosted service is not running");
  request.url = *url;
  request.method = method;
  request.ca_bundle = ca_bundle_;
  request.direct = true;
  if (method != "GET") request.body = dump_json(body);
  http::Client client;
  http::Outcome got = client.send(request);
  // Only transport failures and bodies that aren't JSON throw. The HTTP status isn't looked at, so
  // a refusal with a JSON body is returned like any other answer.
  if (!got.completed()) throw std::runtime_error("control " + route + ": " + got.cause);
  auto parsed = parse_json(got.body);
  if (!parsed) throw std::runtime_error("control " + route + " answered " + got.body);
  return *parsed;
}

Json FakeHostedService::seed_session(const Json& profile) { return control("POST", "sessions", profile); }

void FakeHostedService::next(const Json& script) { control("POST", "next", script); }

std::vector<Json> FakeHostedService::requests() {
  Json log = control("GET", "log");
  return log["requests"].get<std::vector<Json>>();
}

void FakeHostedService::clear_requests() { control("POST", "log/clear", Json::object()); }

std::vector<Json> FakeHostedService::wait_for_requests(const std::function<bool(const std::vector<Json>&)>& done,
                                                       std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // The log is read before the clock is checked, so `done` is tried at least once even with a
  // limit of 0. A timeout isn't reported: the caller must check the returned log.
  std::vector<Json> log = requests();
  while (!done(log) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    log = requests();
  }
  return log;
}

std::vector<Json> requests_to(const std::vector<Json>& log, const std::string& path) {
  std::vector<Json> out;
  for (const auto& entry : log) {
    std::string target = entry.value("target", "");
    // Without a '?' find gives npos and the whole target is compared. "/v1/a?x=1" matches "/v1/a",
    // but "/v1/a/b" does not.
    if (target.substr(0, target.find('?')) == path) out.push_back(entry);
  }
  return out;
}

}  // namespace tavorin::testing::fakes
