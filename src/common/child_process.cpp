/*
 * Resolves the program, connects its three standard descriptors, spawns it and then works in two
 * phases. A poll loop feeds the input and drains the outputs until both outputs are closed or the
 * deadline passes; a wait loop then reaps the process under the same deadline. The phases share
 * out.timed_out, which tells the second one to kill the process group before reaping.
 */
#include "common/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace tavorin {

std::string exit_status_text(const ChildOutput& out) {
  if (out.signal != 0) {
    const char* name = sigabbrev_np(out.signal);
    return "signal: " + std::to_string(out.signal) + (name ? " (SIG" + std::string(name) + ")" : "");
  }
  return "exit code: " + std::to_string(out.exit_status);
}

std::vector<std::string> merged_environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  // An entry without "=" has no name to compare and is kept as it is. Replaced entries are dropped
  // here and appended below, so no name from `extra` appears twice.
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos && extra.count(entry.substr(0, eq))) continue;
    env.push_back(std::move(entry));
  }
  for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
  return env;
}

std::optional<std::string> find_program(const std::string& name) {
  // A name with a slash is taken as a path and PATH is not consulted.
  if (name.find('/') != std::string::npos) {
    if (access(name.c_str(), X_OK) == 0) return name;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The comparison includes the end so that a trailing colon yields one last empty entry: "/bin:"
  // gives "/bin" and then ".".
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // An empty PATH entry stands for the current directory.
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    struct stat st {};
    // Folders can carry the execute permission too, so the candidate must also be a regular file.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

ChildOutput run_child(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildOutput out;
  // Preset for the early returns below: an empty argument vector and a program that is not found
  // both answer with this text.
  out.start_error = std::strerror(ENOENT);
  if (argv.empty()) return out;
  auto program = find_program(argv[0]);
  if (!program) {
    // A path that is there but cannot be run says why.
    if (argv[0].find('/') != std::string::npos && access(argv[0].c_str(), F_OK) == 0)
      out.start_error = std::strerror(EACCES);
    return out;
  }

  int out_pipe[2], err_pipe[2];
  // The input goes through a socket pair rather than a pipe: a child that
  // exits without reading it then fails the write with EPIPE (MSG_NOSIGNAL)
  // instead of raising SIGPIPE in this process.
  int in_pair[2] = {-1, -1};
  // Close-on-exec keeps these descriptors out of the child; only the copies made by the dup2
  // actions stay open there.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return out;
  if (pipe2(err_pipe, O_CLOEXEC) != 0 ||
      (options.stdin_text && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0)) {
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      if (fd >= 0) close(fd);
    return out;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.stdin_text)
    posix_spawn_file_actions_adddup2(&actions, in_pair[1], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  if (options.capture_stderr)
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child the leader of a new group whose number is its own pid, which the kill
  // of -pid below relies on.
  posix_spawnattr_setpgroup(&attr, 0);

  std::vector<std::string> env = merged_environment(options.environment);
  std::vector<char*> c_argv, c_env;
  for (const auto& a : argv) c_argv.push_back(const_cast<char*>(a.c_str()));
  c_argv.push_back(nullptr);
  // c_env points into the strings of `env`, which must stay unchanged until the spawn has
  // returned.
  for (auto& e : env) c_env.push_back(e.data());
  c_env.push_back(nullptr);

  pid_t pid = -1;
  // The resolved path is executed while argv[0] stays as the caller wrote it. The error comes back
  // as the return value, not through errno.
  int rc = posix_spawn(&pid, program->c_str(), &actions, &attr, c_argv.data(), c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must give up its copies of the child's ends. With a write end still open here, the
  // reads below would never see the end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (in_pair[1] >= 0) close(in_pair[1]);
  if (rc != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (in_pair[0] >= 0) close(in_pair[0]);
    out.start_error = std::strerror(rc);
    return out;
  }
  out.started = true;
  out.start_error.clear();

  auto deadline = std::chrono::steady_clock::now() + options.time_limit;
  pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pair[0], POLLOUT, 0}};
  std::string_view input = options.stdin_text ? std::string_view(*options.stdin_text) : std::string_view();
  auto close_input = [&] {
    if (fds[2].fd < 0) return;
    close(fds[2].fd);
    fds[2].fd = -1;
  };
  // An empty input is closed at once so that the child sees its end; the send below closes only
  // after progress or an error, and zero bytes give neither.
  if (fds[2].fd >= 0 && input.empty()) close_input();
  int open_fds = 2;
  char buffer[8192];
  while (open_fds > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so less than one whole millisecond left already counts as timed
    // out.
    if (left.count() <= 0) {
      out.timed_out = true;
      break;
    }
    int ready = poll(fds, 3, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // When poll runs out of time, control returns to the deadline test above, which ends the loop.
    if (ready <= 0) continue;
    // Error and hang-up also lead to a send, whose errno then supplies the text for stdin_error.
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = send(fds[2].fd, input.data(), input.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        input.remove_prefix(static_cast<size_t>(n));
        if (input.empty()) close_input();
      } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
        out.stdin_error = std::strerror(errno);
        close_input();
      }
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up can arrive with output still buffered, so the descriptor is closed only once
      // read reports the end or an error. Entries set to -1 are ignored by poll.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out.stdout_text : out.stderr_text).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (auto& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  // Covers input left over when the loop ended without a failed send, for example because the
  // child closed both outputs early.
  if (options.stdin_text && !input.empty() && out.stdin_error.empty()) out.stdin_error = std::strerror(EPIPE);
  int status = 0;
  // Closed outputs do not mean the process has ended, so it is checked every 2 ms until the
  // deadline. After a timeout the kill comes first, which lets the blocking waitpid return.
  for (;;) {
    if (out.timed_out) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      break;
    }
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline)
      out.timed_out = true;
    else
      usleep(2000);
  }
  // After a timeout exit_status keeps its -1, even if the child managed to exit normally just
  // before the kill.
  if (!out.timed_out && WIFEXITED(status)) out.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
  return out;
}

}  // namespace tavorin
