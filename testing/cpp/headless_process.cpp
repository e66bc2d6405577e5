/*
 * Runs the headless program as a child and talks to it over two pipes, one JSON line per message,
 * while its standard error goes to a file in the private home. A call writes its request and then
 * reads lines until one looks like a reply, setting the others aside. Closing the child's input is
 * the signal to end, after which the child is reaped and its exit status returned; the destructor
 * does this if the test has not.
 */
#include "testing/cpp/headless_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace tavorin::testing {
namespace {
// Shared by home folders and standard error files, so two of either made in one process get
// different names.
std::atomic<int> g_counter{0};
}

std::map<std::string, std::string> PrivateHome::environment() const {
  return {{"HOME", root.string()},
          {"XDG_CONFIG_HOME", config.string()},
          {"XDG_DATA_HOME", data.string()},
          {"XDG_CACHE_HOME", cache.string()},
          {"XDG_RUNTIME_DIR", runtime.string()}};
}

PrivateHome make_private_home(const std::string& label) {
  PrivateHome home;
  // The label "chat" in process 4242 with the counter at 0 gives "tavorin-chat-4242-0".
  home.root = std::filesystem::temp_directory_path() /
              ("tavorin-" + label + "-" + std::to_string(getpid()) + "-" + std::to_string(g_counter++));
  // Process ids are reused, so a folder of the same name may be left from an earlier run.
  std::filesystem::remove_all(home.root);
  home.config = home.root / "config";
  home.data = home.root / "data";
  home.cache = home.root / "cache";
  home.runtime = home.root / "runtime";
  for (const auto& dir : {home.config, home.data, home.cache, home.runtime}) std::filesystem::create_directories(dir);
  // The XDG rules ask for a runtime folder that only its owner can enter, whatever the umask made
  // of it.
  chmod(home.runtime.c_str(), 0700);
  return home;
}

HeadlessProcess::HeadlessProcess(const PrivateHome& home, std::map<std::string, std::string> extra_env,
                                 std::vector<std::string> extra_args, std::vector<std::string> launcher) {
  auto env_map = home.environment();
  // Extra values win over those of the private home, and both win over the inherited environment.
  for (auto& [k, v] : extra_env) env_map[k] = v;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    // Inherited entries that are about to be set are left out, so that no name appears twice with
    // two values.
    if (!env_map.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (auto& [k, v] : env_map) env.push_back(k + "=" + v);
  // These pointers lead into the strings of `env`, which must not change or grow before the spawn.
  // The list ends with a null pointer, as does the argument list below.
  std::vector<char*> c_env;
  for (auto& e : env) c_env.push_back(e.data());
  c_env.push_back(nullptr);

  std::vector<std::string> argv = launcher;
  argv.push_back(TAVORIN_HEADLESS_BIN);
  for (auto& a : extra_args) argv.push_back(a);
  std::vector<char*> c_argv;
  for (auto& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);

  int in_pipe[2], out_pipe[2];
  // Close-on-exec keeps the parent's pipe ends out of the child. If the child held a copy of its
  // own input's write end, closing ours would not end that input and finish() would wait forever.
  // The dup2 actions give the child descriptors 0 and 1 without the flag.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  stderr_path_ = home.root / ("headless-stderr-" + std::to_string(g_counter++) + ".txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (posix_spawnp(&pid_, argv[0].c_str(), &actions, nullptr, c_argv.data(), c_env.data()) != 0)
    throw std::runtime_error("could not start tavorin-headless");
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends; with its own copy of the output's write end open,
  // read_line() would not see the end of the output when the child exits.
  close(in_pipe[0]);
  close(out_pipe[1]);
  to_child_ = in_pipe[1];
  from_child_ = out_pipe[0];
}

HeadlessProcess::~HeadlessProcess() {
  if (pid_ > 0) {
    finish();
  }
}

// One read may bring part of a line or several lines, so whatever follows the first line feed
// stays in the buffer for the next call. The end of the output gives an empty string.
std::string HeadlessProcess::read_line() {
  for (;;) {
    auto eol = buffer_.find('\n');
    if (eol != std::string::npos) {
      std::string line = buffer_.substr(0, eol);
      buffer_.erase(0, eol + 1);
      return line;
    }
    char chunk[65536];
    ssize_t n = read(from_child_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

Json HeadlessProcess::call(const std::string& command, const Json& args) {
  return call_line(dump_json(Json{{"cmd", command}, {"args", args}}));
}

Json HeadlessProcess::call_line(const std::string& text) {
  std::string line = text + "\n";
  size_t done = 0;
  // A pipe may accept only part of a long line, so the rest is sent from where the last write
  // stopped.
  while (done < line.size()) {
    ssize_t n = write(to_child_, line.data() + done, line.size() - done);
    if (n <= 0) return Json{{"ok", false}, {"error", "headless process is gone"}};
    done += static_cast<size_t>(n);
  }
  for (;;) {
    std::string reply = read_line();
    if (reply.empty()) return Json{{"ok", false}, {"error", "headless process ended"}};
    // Parsing is told not to throw: text that is not JSON becomes a discarded value, fails the
    // object test and lands in `side_lines`. Only an object with an "ok" key counts as the reply.
    Json parsed = Json::parse(reply, nullptr, false);
    if (parsed.is_object() && parsed.contains("ok")) return parsed;
    side_lines.push_back(parsed);
  }
}

int HeadlessProcess::finish() {
  // A second call finds no child and returns -1, so the destructor may follow an explicit
  // finish().
  if (pid_ <= 0) return -1;
  // The input must be closed before the wait, since its end is what tells the child to stop.
  if (to_child_ >= 0) close(to_child_);
  to_child_ = -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
  pid_ = -1;
  if (from_child_ >= 0) close(from_child_);
  from_child_ = -1;
  // A child that exits with 3 gives 3; one ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string HeadlessProcess::stderr_text() const {
  std::ifstream in(stderr_path_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tavorin::testing
