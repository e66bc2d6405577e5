// The real native core in a child process: tavorin-headless started on a private
// home (its own HOME and XDG folders), driven one JSON line at a time.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/json.h"

namespace tavorin::testing {

struct PrivateHome {
  std::filesystem::path root, config, data, cache, runtime;
  // The environment that points a process at this home.
  std::map<std::string, std::string> environment() const;
};

// A fresh home under the temporary folder; removed by the caller if wanted.
PrivateHome make_private_home(const std::string& label);

class HeadlessProcess {
 public:
  // `launcher`, when given, is a command line that starts the runner: its
  // program path and arguments follow the launcher's own (e.g. a namespace tool).
  explicit HeadlessProcess(const PrivateHome& home, std::map<std::string, std::string> extra_env = {},
                           std::vector<std::string> extra_args = {}, std::vector<std::string> launcher = {});
  ~HeadlessProcess();
  HeadlessProcess(const HeadlessProcess&) = delete;
  HeadlessProcess& operator=(const HeadlessProcess&) = delete;

  // Sends one request and answers its reply line {"ok":…}; channel and event lines
  // written before it are kept in `side_lines`.
  Json call(const std::string& command, const Json& args = Json::object());
  // Sends one line exactly as given (the line feed is added) and answers its reply.
  Json call_line(const std::string& text);
  // Closes standard input and waits: the exit status (or -1 for a signal).
  int finish();
  std::vector<Json> side_lines;
  // Everything the process wrote to standard error so far (after finish()).
  std::string stderr_text() const;
  pid_t pid() const { return pid_; }

 private:
  std::string read_line();
  pid_t pid_ = -1;
  int to_child_ = -1, from_child_ = -1;
  std::filesystem::path stderr_path_;
  std::string buffer_;
};

}  // namespace tavorin::testing
