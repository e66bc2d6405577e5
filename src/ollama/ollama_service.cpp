/*
 * Starts "ollama serve" as a child that can outlive the app, ends running servers and, on a
 * restart, waits for the new one to answer. Each started server enters a process-wide registry,
 * and a detached thread takes its pid out once waitpid returns. The stop and wait code reads that
 * registry to tell which pids belong to this process and whether they have ended. A restart
 * depends on its order: stop, work out the address, check that nobody else holds it, start, probe.
 */
#include "ollama/ollama_service.h"

#include "common/child_process.h"
#include "common/unicode_space.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "ollama/endpoint_guard.h"
#include "ollama/ollama_lifecycle.h"
#include "ollama/serve_address.h"

namespace tavorin::ollama {
namespace {

constexpr std::string_view kDefaultOllamaHost = "127.0.0.1:11434";
// This grace is one deadline shared by all servers of a stop, while kKillGrace is granted to each
// server separately.
constexpr auto kTermGrace = std::chrono::seconds(5);
constexpr auto kKillGrace = std::chrono::seconds(2);
// How long a restarted server may take to answer; its start-up includes the
// GPU discovery, which takes a few seconds on some machines.
constexpr auto kAnswerLimit = std::chrono::seconds(20);
constexpr auto kAnswerPoll = std::chrono::milliseconds(100);

// Servers started by this process and not yet reaped. A pid stays here until
// its waiter has collected it, so it can never name a recycled process.
class ServerRegistry {
 public:
  void add(pid_t pid) {
    std::lock_guard lock(mutex_);
    pids_.insert(pid);
  }
  void remove(pid_t pid) {
    std::lock_guard lock(mutex_);
    pids_.erase(pid);
  }
  // Gives a copy taken under the lock. A pid in it may be reaped right afterwards, so stop_ollama
  // asks contains() again before it sends a signal.
  std::vector<pid_t> list() {
    std::lock_guard lock(mutex_);
    return {pids_.begin(), pids_.end()};
  }
  bool contains(pid_t pid) {
    std::lock_guard lock(mutex_);
    return pids_.count(pid) > 0;
  }

 private:
  std::mutex mutex_;
  std::set<pid_t> pids_;
};

// Never destroyed: a waiter thread may still be reaping while the process exits.
ServerRegistry& registry() {
  static ServerRegistry* instance = new ServerRegistry;
  return *instance;
}

// Waits until the waiter thread has collected `pid`, so a stop leaves no zombie.
void wait_until_reaped(pid_t pid, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // A pid that was not started here is not in the registry, so the wait ends at once. Past the
  // limit it gives up silently.
  while (registry().contains(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Gives -1 with errno set on failure: ENOSYS when the kernel lacks the call, ESRCH when the
// process is gone. stop_ollama tells these apart, so errno must survive until it looks.
int open_pidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// With a pidfd the signal can only reach the pinned process. Going by number is the fallback for
// kernels without pidfds.
bool send_signal(int pidfd, pid_t pid, int sig) {
  if (pidfd >= 0) return syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0) == 0;
  return kill(pid, sig) == 0;
}

bool has_exited(int pidfd, pid_t pid, std::chrono::milliseconds wait) {
  if (pidfd >= 0) {
    // A pidfd becomes readable when its process ends, so poll returns as soon as that happens. A
    // wait of 0 asks just once, and a poll error other than EINTR counts as not exited.
    pollfd p{pidfd, POLLIN, 0};
    int rc;
    do rc = poll(&p, 1, static_cast<int>(wait.count()));
    while (rc < 0 && errno == EINTR);
    return rc > 0;
  }
  auto deadline = std::chrono::steady_clock::now() + wait;
  do {
    // Signal 0 delivers nothing and only tests whether the pid exists. EPERM would mean a living
    // process of another user, so ESRCH alone counts as an exit.
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::string exe_of(pid_t pid) {
  char buffer[4096];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  // readlink adds no terminating null, so the length it returns sets the end of the string. On
  // failure the result is empty, which cannot equal the non-empty path it is compared with.
  ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool owned_by_me(pid_t pid) {
  struct stat st {};
  std::string dir = "/proc/" + std::to_string(pid);
  return stat(dir.c_str(), &st) == 0 && st.st_uid == getuid();
}

// The current user's processes whose executable is `program` (not this process).
std::vector<pid_t> processes_running(const std::string& program) {
  std::vector<pid_t> found;
  std::error_code ec;
  // The exe link names the resolved file, so the program path has to be resolved too. If
  // /usr/bin/ollama were a link to /opt/ollama/bin/ollama, comparing the unresolved path would
  // find no process.
  std::string target = std::filesystem::canonical(program, ec).string();
  if (ec || target.empty()) return found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    // Entries such as "self" or "meminfo" are not numbers: strtol stops at a letter, end does not
    // reach the terminator, and the entry is passed over.
    if (!end || *end != '\0' || pid <= 0 || pid == getpid()) continue;
    if (owned_by_me(static_cast<pid_t>(pid)) && exe_of(static_cast<pid_t>(pid)) == target)
      found.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return found;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

bool is_loopback_ollama_host(std::string_view value) {
  std::string text = lower_ascii(trim_unicode_space(value));
  for (std::string_view scheme : {"http://", "https://"})
    if (text.rfind(scheme, 0) == 0) text.erase(0, scheme.size());
  std::string host;
  if (!text.empty() && text[0] == '[') {
    auto close = text.find(']');
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
  } else {
    // An IPv6 address must come in brackets: a bare "::1" is cut at its first colon to an empty
    // host and is not accepted.
    host = text.substr(0, text.find_first_of(":/"));
  }
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8 in dotted form.
  if (host.rfind("127.", 0) != 0) return false;
  // The prefix alone is not enough: "127.example.com" fails at its first letter, and "127.0.1" has
  // only two dots.
  int dots = 0;
  for (char c : host) {
    if (c == '.')
      ++dots;
    else if (c < '0' || c > '9')
      return false;
  }
  return dots == 3 && host.back() != '.';
}

std::map<std::string, std::string> ollama_serve_environment(
    std::optional<uint32_t> parallel, const std::optional<std::vector<std::string>>& compute_backends,
    const std::optional<std::string>& user_ollama_host) {
  std::map<std::string, std::string> env;
  // A parallel value of 0 is treated like an absent one, and the variable is left alone.
  if (parallel && *parallel > 0) env["OLLAMA_NUM_PARALLEL"] = std::to_string(*parallel);
  if (compute_backends) {
    const auto& ids = *compute_backends;
    auto has = [&ids](std::string_view id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // The highest-priority id anywhere in the list wins; cuda and metal select
    // themselves and need no variable.
    for (std::string_view id : {"cuda", "rocm", "metal", "vulkan", "cpu"}) {
      // For the list cpu, vulkan the loop meets vulkan first, sets OLLAMA_VULKAN and stops, so the
      // cpu variables are not set. Unknown ids match nothing and have no effect.
      if (!has(id)) continue;
      if (id == "rocm") {
        env["OLLAMA_LLM_LIBRARY"] = "rocm_v6";
      } else if (id == "vulkan") {
        env["OLLAMA_VULKAN"] = "1";
      } else if (id == "cpu") {
        env["OLLAMA_LLM_LIBRARY"] = "cpu_avx2";
        env["CUDA_VISIBLE_DEVICES"] = "-1";
      }
      break;
    }
  }
  if (!user_ollama_host || !is_loopback_ollama_host(*user_ollama_host)) env["OLLAMA_HOST"] = kDefaultOllamaHost;
  return env;
}

ServeLaunch start_ollama_serve(const std::optional<std::string>& program,
                               const std::map<std::string, std::string>& environment) {
  ServeLaunch launch;
  if (!program) {
    launch.message = std::string(kStartFailedPrefix) + std::string(kProgramNotFound);
    return launch;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The server outlives the app; it must not keep the app's sockets and files.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Blocked and ignored signals are inherited across a spawn. Without this reset a server could
  // start with SIGTERM blocked or ignored, and stop_ollama would have to wait out its grace and
  // kill it.
  sigset_t empty, defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // The new session detaches the server from the app's terminal, so Ctrl+C or a hangup there does
  // not reach it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> env = merged_environment(environment);
  // These pointers lead into the strings of env, so env must stay unchanged until posix_spawn has
  // returned.
  std::vector<char*> c_env;
  for (auto& e : env) c_env.push_back(e.data());
  c_env.push_back(nullptr);
  std::string path = *program;
  std::string serve = "serve";
  char* argv[] = {path.data(), serve.data(), nullptr};

  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number instead of setting errno, so rc itself goes to strerror.
  if (rc != 0) {
    launch.message = std::string(kStartFailedPrefix) + std::strerror(rc);
    return launch;
  }
  // The pid must be registered before its waiter starts. Otherwise a server that ends at once
  // could be removed before it was added and would stay listed for good.
  registry().add(pid);
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    registry().remove(pid);
  }).detach();
  launch.started = true;
  launch.pid = pid;
  launch.message = kServeStarted;
  return launch;
}

std::vector<pid_t> started_ollama_servers() { return registry().list(); }

size_t stop_ollama(const std::optional<std::string>& program, std::chrono::milliseconds pause) {
  // A set, because a server started here can also turn up in the process scan and should be
  // signalled once.
  std::set<pid_t> candidates;
  for (pid_t pid : registry().list()) candidates.insert(pid);
  if (program)
    for (pid_t pid : processes_running(*program)) candidates.insert(pid);

  // Each target is pinned by a pidfd and checked again after pinning, so a pid
  // recycled between the scan and the signal is never hit.
  struct Target {
    pid_t pid;
    int fd;
  };
  std::vector<Target> targets;
  std::string canonical_program;
  if (program) {
    std::error_code ec;
    canonical_program = std::filesystem::canonical(*program, ec).string();
  }
  for (pid_t pid : candidates) {
    int fd = open_pidfd(pid);
    // ENOSYS lets the stop go on by pid with fd at -1. With any other error, such as ESRCH for a
    // process already gone, the candidate is dropped.
    if (fd < 0 && errno != ENOSYS) continue;
    bool ours = registry().contains(pid);
    bool same_program = !canonical_program.empty() && owned_by_me(pid) && exe_of(pid) == canonical_program;
    if (!ours && !same_program) {
      if (fd >= 0) close(fd);
      continue;
    }
    // A target keeps its descriptor open for the waiting loop below, which closes it; a failed
    // signal closes it here.
    if (send_signal(fd, pid, SIGTERM))
      targets.push_back({pid, fd});
    else if (fd >= 0)
      close(fd);
  }
  auto deadline = std::chrono::steady_clock::now() + kTermGrace;
  for (auto& t : targets) {
    // With three servers that ignore SIGTERM, the first uses up the five seconds. The other two
    // then get a wait of 0, a single check, before SIGKILL.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!has_exited(t.fd, t.pid, std::max(left, std::chrono::milliseconds(0)))) {
      send_signal(t.fd, t.pid, SIGKILL);
      has_exited(t.fd, t.pid, kKillGrace);
    }
    if (t.fd >= 0) close(t.fd);
    // An exited child stays a zombie until its waiter collects it. Waiting here normally takes it
    // out of the registry before the stop returns.
    wait_until_reaped(t.pid, std::chrono::seconds(1));
  }
  if (pause.count() > 0) std::this_thread::sleep_for(pause);
  // Counts the processes that were sent SIGTERM, including those that then needed SIGKILL.
  return targets.size();
}

namespace {

Json service_result(const ServeLaunch& launch) {
  return Json{{"success", launch.started}, {"message", launch.message}};
}

std::map<std::string, std::string> serve_environment(const ServiceOptions& args) {
  const char* host = std::getenv("OLLAMA_HOST");
  return ollama_serve_environment(args.parallel, args.compute_backends,
                                  host ? std::optional<std::string>(host) : std::nullopt);
}

// The address the server started with `env` listens on.
ServeAddress listen_address(const std::map<std::string, std::string>& env) {
  auto set = env.find("OLLAMA_HOST");
  const char* inherited = std::getenv("OLLAMA_HOST");
  // The map wins because it overrides the inherited variable. When it has no entry,
  // ollama_serve_environment has already found the inherited value to be loopback.
  std::string value = set != env.end() ? set->second : inherited ? inherited : std::string(kDefaultOllamaHost);
  // An unreadable value falls back to the default address. The argument of value_or is evaluated
  // in each case, so kDefaultOllamaHost itself must always parse.
  return parse_serve_address(value).value_or(*parse_serve_address(kDefaultOllamaHost));
}

// Waits until the server `pid` answers a model list on `address`. Answers the
// failure sentence when it ends first or stays silent past the limit.
std::optional<std::string> wait_for_answer(pid_t pid, const ServeAddress& address) {
  auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
  while (true) {
    if (probe_running_server({address.base_url()}).running) return std::nullopt;
    // The pid was registered before the start returned, so its absence means that the waiter has
    // collected it. This ends the wait early instead of using up the full limit.
    if (!registry().contains(pid)) return "the new server ended before it answered on " + address.text() + ".";
    // Tested only after a probe, so at least one probe is made, and the last one may run past the
    // 20 seconds.
    if (std::chrono::steady_clock::now() >= deadline)
      return "the new server did not answer on " + address.text() + " within " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kAnswerLimit).count()) + " seconds.";
    std::this_thread::sleep_for(kAnswerPoll);
  }
}

Json failed_restart(const std::string& cause) {
  return Json{{"success", false}, {"message", std::string(kRestartFailedPrefix) + cause}};
}

}  // namespace

// Success here means that the process was launched; unlike a restart, nothing waits for it to
// answer.
Json start_ollama_service_with(const ServiceOptions& args) {
  return service_result(start_ollama_serve(locate_ollama_program(), serve_environment(args)));
}

Json restart_ollama_service_with(const ServiceOptions& args) {
  // One lookup serves both the stop and the start, so the program that is ended is the one
  // launched again. When none is found, servers from the registry are still ended.
  auto program = locate_ollama_program();
  stop_ollama(program);
  auto env = serve_environment(args);
  ServeAddress address = listen_address(env);
  // A server this app may not end (another user's, a system service, another
  // program) would make the new one fail to bind while the old one answers.
  if (auto holder = find_port_holder(address)) return failed_restart(describe_port_holder(address, *holder));
  ServeLaunch launch = start_ollama_serve(program, env);
  // A failed launch keeps the wording of a plain start, with kStartFailedPrefix instead of
  // kRestartFailedPrefix.
  if (!launch.started) return service_result(launch);
  // A server that stays silent is reported but not ended. It remains in the registry, so a later
  // stop or restart can still end it.
  if (auto failure = wait_for_answer(launch.pid, address)) return failed_restart(*failure);
  return Json{{"success", true}, {"message", std::string(kRestarted) + address.text() + "."}};
}

}  // namespace tavorin::ollama
