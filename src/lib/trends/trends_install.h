// Installing the Google Trends package into the app's own Python environment
// (<app data>/google-trends/venv), never into the system's Python, which
// Debian keeps for its own packages.
//
// The environment is created when it is missing (/usr/bin/python3, else
// python3 from PATH, with -m venv --system-site-packages, so Debian's pandas,
// requests and lxml serve it without the network). The package then comes from pip as a wheel only, at
// the one release the program names and without its dependencies; when the
// release's SHA-256 is known (a build setting), pip is held to it with
// --require-hashes. pip's cache sits in the app's cache folder, so a reinstall
// works offline.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib::trends {

inline constexpr std::chrono::minutes kInstallTimeLimit{10};
inline constexpr char kPipTimedOut[] =
    "Could not install Google Trends dependencies: pip did not finish within 10 minutes.";

struct TrendsRequirement {
  std::string name;
  std::string version;
  std::string sha256;  // lower-case hex, or empty when not known
};

// pytrends-modern at the release the program names, with the build's pin of
// its SHA-256 when it has one.
std::vector<TrendsRequirement> trends_requirements();
// One line per requirement: "name==version" and " --hash=sha256:..." when known.
std::string requirements_text(const std::vector<TrendsRequirement>& requirements);

struct TrendsInstall {
  std::filesystem::path venv;             // <app data>/google-trends/venv
  std::string system_python = "python3";  // makes the environment
  std::vector<TrendsRequirement> requirements = trends_requirements();
  std::filesystem::path pip_cache;  // empty: pip's own
  std::chrono::milliseconds time_limit = kInstallTimeLimit;
};

// Makes the environment when needed, runs pip, then answers the dependency
// status of the environment's python3. Errors: "Could not start PYTHON: " +
// cause; "Could not install Google Trends dependencies: " + pip's (or venv's)
// standard error, else its standard output, else "pip exited without an error
// message."; kPipTimedOut; those of check_trends_dependencies.
Result<Json> install_trends_dependencies(const TrendsInstall& install);

// Args: none. Blocking pool.
Result<Json> install_google_search_trends_dependencies(CommandCall& call);

}  // namespace tavorin::lib::trends
