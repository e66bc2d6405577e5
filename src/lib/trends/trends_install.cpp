/*
 * Creates the virtual environment when its python3 is missing, has pip install the listed
 * requirements into it, and then answers the dependency check of that interpreter. The command
 * entry point only fills in a TrendsInstall; install_trends_dependencies does the work, running at
 * most two child processes in a fixed order: venv, then pip. Both go through run_step, which turns
 * a failed child into one error sentence, and the first error ends the call. The requirements
 * reach pip through a temporary file that lives until the function returns.
 */
#include "lib/trends/trends_install.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/app_folders.h"
#include "common/child_process.h"
#include "common/utf8.h"
#include "lib/trends/trends_helper.h"

#ifndef TAVORIN_PYTRENDS_MODERN_VERSION
#define TAVORIN_PYTRENDS_MODERN_VERSION "0.2.13"
#endif
#ifndef TAVORIN_PYTRENDS_MODERN_SHA256
#define TAVORIN_PYTRENDS_MODERN_SHA256 ""
#endif

namespace tavorin::lib::trends {
namespace {

namespace fs = std::filesystem;

constexpr char kInstallFailed[] = "Could not install Google Trends dependencies: ";
constexpr char kDistributionPython[] = "/usr/bin/python3";

// Text made only of white space comes back empty, which run_step relies on to move on to its next
// source of a message.
std::string trim(std::string_view text) {
  constexpr std::string_view kWhite = " \t\r\n\f\v";
  size_t start = text.find_first_not_of(kWhite);
  if (start == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(kWhite);
  return std::string(text.substr(start, end - start + 1));
}

// pip's own error lines when it wrote any (its retry warnings before them say
// nothing the user can act on), else all it wrote.
std::string pip_errors(const std::string& text) {
  std::string errors;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text; start then lands past the size
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = trim(std::string_view(text).substr(start, end - start));
    // rfind at position 0 tests the prefix alone, so a line that mentions ERROR: further along is
    // not taken.
    if (line.rfind("ERROR:", 0) == 0) errors += (errors.empty() ? "" : "\n") + line;
    start = end + 1;
  }
  return errors.empty() ? trim(text) : errors;
}

bool is_executable_file(const fs::path& path) {
  struct stat st {};
  // stat follows symbolic links, so a python3 link in the environment whose target is gone counts
  // as missing and the environment is made again.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Runs one install step; nullopt when it succeeded.
std::optional<Error> run_step(const std::vector<std::string>& argv, const TrendsInstall& install) {
  ChildOptions options;
  options.time_limit = install.time_limit;
  options.capture_stderr = true;
  if (!install.pip_cache.empty()) options.environment["PIP_CACHE_DIR"] = install.pip_cache.string();
  options.environment["PIP_DISABLE_PIP_VERSION_CHECK"] = "1";
  ChildOutput out = run_child(argv, options);
  if (!out.started) return fail("Could not start " + argv[0] + ": " + out.start_error);
  if (out.timed_out) return fail(kPipTimedOut);
  if (out.exit_status == 0) return std::nullopt;
  std::string message = pip_errors(sanitize_utf8(out.stderr_text));
  // Standard output is consulted only when standard error held nothing but white space.
  if (message.empty()) message = trim(sanitize_utf8(out.stdout_text));
  if (message.empty()) message = "pip exited without an error message.";
  return fail(kInstallFailed + message);
}

// The requirements in a private folder of their own for pip to read.
class RequirementsFile {
 public:
  ~RequirementsFile() {
    // The error_code overload keeps a failed removal from throwing out of a destructor. folder_
    // stays empty until mkdtemp has succeeded, so nothing else can be deleted here.
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  Result<fs::path> write(const std::string& text) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return fail(kInstallFailed + ec.message());
    // mkdtemp replaces the six X's in place, hence a writable string, and creates the folder
    // readable by its owner only.
    std::string pattern = (base / "tavorin-trends-install-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return fail(kInstallFailed + std::string(std::strerror(errno)));
    // Set before the file is written, so that a failed write still gets its folder removed.
    folder_ = pattern;
    fs::path file = folder_ / "requirements.txt";
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    // Checked after close, because buffered text may fail to reach the disk only then.
    if (!out) return fail(kInstallFailed + std::string("could not write the requirements"));
    return file;
  }

 private:
  fs::path folder_;
};

}  // namespace

std::vector<TrendsRequirement> trends_requirements() {
  return {{"pytrends-modern", TAVORIN_PYTRENDS_MODERN_VERSION, TAVORIN_PYTRENDS_MODERN_SHA256}};
}

std::string requirements_text(const std::vector<TrendsRequirement>& requirements) {
  std::string text;
  for (const auto& r : requirements) {
    text += r.name + "==" + r.version;
    if (!r.sha256.empty()) text += " --hash=sha256:" + r.sha256;
    text += "\n";
  }
  return text;
}

Result<Json> install_trends_dependencies(const TrendsInstall& install) {
  fs::path python = install.venv / "bin" / "python3";
  // An environment that already has its interpreter is reused, so a repeated install goes straight
  // to pip.
  if (!is_executable_file(python)) {
    std::error_code ec;
    fs::create_directories(install.venv.parent_path(), ec);
    if (ec) return fail(kInstallFailed + ec.message());
    if (auto failed =
            run_step({install.system_python, "-m", "venv", "--system-site-packages", install.venv.string()}, install))
      return *failed;
  }
  // Must stay in scope until pip has exited: its destructor deletes the file named after -r.
  RequirementsFile requirements;
  TAVORIN_TRY(fs::path file, requirements.write(requirements_text(install.requirements)));
  std::vector<std::string> argv = {python.string(), "-m", "pip", "install"};
  // pip rejects a requirement without a hash under --require-hashes, so one unpinned entry among
  // several turns the flag off. An empty list starts out as false.
  bool all_pinned = !install.requirements.empty();
  for (const auto& r : install.requirements) all_pinned = all_pinned && !r.sha256.empty();
  if (all_pinned) argv.push_back("--require-hashes");
  // The order matters at the end: :all: is the value of --only-binary, and -r takes the path
  // pushed next.
  for (const char* option : {"--no-deps", "--only-binary", ":all:", "-r"}) argv.push_back(option);
  argv.push_back(file.string());
  if (auto failed = run_step(argv, install)) return *failed;
  return check_trends_dependencies(python.string());
}

Result<Json> install_google_search_trends_dependencies(CommandCall&) {
  TrendsInstall install;
  TAVORIN_TRY(install.venv, trends_venv_folder());
  // The distribution's own interpreter, whose packages (pandas, requests,
  // lxml) the environment reuses; another python3 first on PATH (pyenv and
  // the like) would bring none of them.
  if (is_executable_file(kDistributionPython)) install.system_python = kDistributionPython;
  // Finding no cache folder is not an error: pip_cache stays empty and run_step leaves
  // PIP_CACHE_DIR unset.
  if (auto cache = app_folder(XdgFolder::kCache)) install.pip_cache = *cache / "pip";
  return install_trends_dependencies(install);
}

}  // namespace tavorin::lib::trends
