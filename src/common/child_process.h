// Running a system tool as a child process: started directly from an argument
// vector (found through PATH, never through a command interpreter), its standard
// output captured, and killed when it outlives its time limit.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavorin {

struct ChildOutput {
  bool started = false;    // false: the program could not be started
  bool timed_out = false;  // killed at the time limit
  int exit_status = -1;    // the exit code; -1 when it ended by a signal
  std::string stdout_text;
  std::string stderr_text;
};

struct ChildOptions {
  std::chrono::milliseconds time_limit{10000};
  bool capture_stderr = false;
  // Added to (or replacing in) the inherited environment.
  std::map<std::string, std::string> environment;
};

// This process's environment with `extra` added, replacing same-named entries;
// each entry "NAME=value", ready for posix_spawn.
std::vector<std::string> merged_environment(const std::map<std::string, std::string>& extra);

ChildOutput run_child(const std::vector<std::string>& argv, const ChildOptions& options = {});

// The program's path as found through $PATH, or nullopt. Never runs a shell.
std::optional<std::string> find_program(const std::string& name);

}  // namespace tavorin
