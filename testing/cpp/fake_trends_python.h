// A test's app data folder (XDG_DATA_HOME) and temporary folder (TMPDIR)
// whose Google Trends environment holds a fake python3: Debian's interpreter
// with the fake TrendReq modules of testing/python on its path. It logs its
// arguments (and, for a script, the mode of the script's folder), answers
// "-m pip" itself after logging the requirements it was given
// (TAVORIN_FAKE_PIP_EXIT, TAVORIN_FAKE_PIP_ERROR), and prints
// TAVORIN_FAKE_TRENDS_CANNED instead of running anything when that is set.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/app_folders.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin::testing::fakes {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class FakeTrendsPython {
 public:
  FakeTrendsPython() {
    setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    setenv("TMPDIR", tmp_.path().c_str(), 1);
    setenv("TAVORIN_FAKE_PYTHON_LOG", (data_.path() / "python.log").c_str(), 1);
    modules("fake_pytrends");
    python_ = venv() / "bin" / "python3";
    fs::create_directories(python_.parent_path());
    std::ofstream(python_)
        << "#!/bin/sh\n"
           "log=\"${TAVORIN_FAKE_PYTHON_LOG:-/dev/null}\"\n"
           "echo \"argv: $*\" >> \"$log\"\n"
           "if [ \"$1\" = -m ] && [ \"$2\" = pip ]; then\n"
           "  for last in \"$@\"; do :; done\n"
           "  echo \"requirements: $(cat \"$last\")\" >> \"$log\"\n"
           "  [ -n \"$TAVORIN_FAKE_PIP_ERROR\" ] && printf '%s' \"$TAVORIN_FAKE_PIP_ERROR\" >&2\n"
           "  exit \"${TAVORIN_FAKE_PIP_EXIT:-0}\"\n"
           "fi\n"
           "if [ \"$1\" = -P ]; then echo \"folder-mode: $(stat -c %a \"$(dirname \"$2\")\")\" "
           ">> \"$log\"; fi\n"
           "if [ -n \"$TAVORIN_FAKE_TRENDS_CANNED\" ]; then cat > /dev/null; "
           "printf '%s' \"$TAVORIN_FAKE_TRENDS_CANNED\"; exit \"${TAVORIN_FAKE_TRENDS_EXIT:-0}\"; fi\n"
           "PYTHONPATH=\"$TAVORIN_FAKE_MODULES\" exec /usr/bin/python3 \"$@\"\n";
    fs::permissions(python_, fs::perms::owner_all);
  }
  ~FakeTrendsPython() {
    for (const char* name : {"XDG_DATA_HOME", "TMPDIR", "TAVORIN_FAKE_PYTHON_LOG", "TAVORIN_FAKE_MODULES",
                             "TAVORIN_FAKE_TRENDS_CANNED", "TAVORIN_FAKE_TRENDS_EXIT", "TAVORIN_FAKE_TRENDS_SCENARIO",
                             "TAVORIN_FAKE_PIP_EXIT", "TAVORIN_FAKE_PIP_ERROR"})
      unsetenv(name);
  }
  void modules(const std::string& folder) {
    setenv("TAVORIN_FAKE_MODULES",
           folder.empty() ? "" : (fs::path(TAVORIN_SOURCE_DIR) / "testing/python" / folder).c_str(), 1);
  }
  // Where the app keeps its Trends environment for this data folder.
  fs::path venv() const { return data_.path() / kAppIdentifier / "google-trends" / "venv"; }
  std::string python() const { return python_.string(); }
  std::string log() const { return read_text(data_.path() / "python.log"); }
  bool temporary_folder_empty() const { return fs::is_empty(tmp_.path()); }
  const fs::path& data_folder() const { return data_.path(); }

 private:
  TempDir data_;
  TempDir tmp_;
  fs::path python_;
};

}  // namespace tavorin::testing::fakes
