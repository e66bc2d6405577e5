// Running a system tool as a child process: started directly from an argument
// vector (found through PATH, never through a command interpreter), its standard
// output captured, and killed with its whole process group when it outlives its
// time limit. Given input is written while both outputs are drained, so a child
// that answers before it has read everything cannot stall the exchange.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavorin {

struct ChildOutput {
  bool started = false;     // false: the program could not be started
  std::string start_error;  // why not, the system's text ("No such file or directory")
  bool timed_out = false;   // killed at the time limit
  int exit_status = -1;     // the exit code; -1 when it ended by a signal
  int signal = 0;           // the signal that ended it, or 0
  std::string stdin_error;  // why the input could not be written whole, or empty
  std::string stdout_text;
  std::string stderr_text;
};

// "exit code: 1", "signal: 9 (SIGKILL)".
std::string exit_status_text(const ChildOutput& out);

struct ChildOptions {
  std::chrono::milliseconds time_limit{10000};
  bool capture_stderr = false;
  // Added to (or replacing in) the inherited environment.
  std::map<std::string, std::string> environment;
  // Written to the child's standard input, which is then closed; without it
  // the child reads an empty input.
  std::optional<std::string> stdin_text;
};

// This process's environment with `extra` added, replacing same-named entries;
// each entry "NAME=value", ready for posix_spawn.
std::vector<std::string> merged_environment(const std::map<std::string, std::string>& extra);

ChildOutput run_child(const std::vector<std::string>& argv, const ChildOptions& options = {});

// The program's path as found through $PATH, or nullopt. Never runs a shell.
std::optional<std::string> find_program(const std::string& name);

}  // namespace tavorin
