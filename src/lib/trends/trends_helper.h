// The Google Trends helper process: the carried helper script run by a Python
// interpreter with one JSON request on standard input and one JSON answer on
// standard output, and the check for the package it needs.
//
// The interpreter is the app's own environment (<app data>/google-trends/venv)
// when it holds an executable python3, else python3 from PATH; never one found
// relative to the working folder, which would run whatever the folder the app
// was started from holds. Each request writes the script into a fresh private
// folder (0700, the file created exclusively, no links followed), runs it with
// -P so nothing beside it can shadow a module, and removes the folder in every
// outcome. Every child has a time limit and is killed with its process group
// when it outlives it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"
#include "lib/trends/trends_rate_limit.h"

namespace tavorin::lib::trends {

// The script's text, carried in the program.
extern const std::string_view kGoogleTrendsHelperScript;

inline constexpr std::chrono::seconds kProbeTimeLimit{20};
inline constexpr std::chrono::seconds kHelperTimeLimit{120};
inline constexpr char kProbeTimedOut[] =
    "Could not check Google Trends dependencies: Python did not answer within 20 seconds.";
inline constexpr char kDependenciesInstalled[] = "Google Trends dependencies are installed.";
inline constexpr char kDependencyMissing[] = "Google Trends needs the Python package pytrends-modern.";

// <app data>/google-trends/venv.
Result<std::filesystem::path> trends_venv_folder();
// The venv's bin/python3 when it is an executable file, else "python3".
std::string find_python_command();

// {available, pythonCommand, moduleName, message}. Errors: "Could not start
// PYTHON: " + cause, "Invalid Python JSON: " + cause, kProbeTimedOut. A probe
// that fails is a status (available false, its standard error as message).
Result<Json> check_trends_dependencies(const std::string& python);

struct TrendsQuery {
  std::vector<std::string> keywords;
  std::string timeframe;
  std::string geo;
};

// The helper's request: {geo, hl, keywords, timeframe, tz}, compact.
std::string helper_request(const TrendsQuery& query);

// The result object from the helper's answer: dates, values, relatedQueries,
// relatedTopics, each object ordered by key; wrong-typed members dropped,
// related values taken from numbers or strings that read as one.
Json trends_result(const Json& answer);

struct TrendsContext {
  std::filesystem::path rate_limit_file;
  TrendsRateLimiter* limiter;
  std::string python;
  std::chrono::milliseconds time_limit = kHelperTimeLimit;
};

// Records the request against the limit, then runs the helper. Errors: the
// limiter's sentence; "Could not start PYTHON: " + cause; "Google trends
// request timed out after 120 seconds." (the context's limit);
// "Google trends error: " + the helper's message; "Google trends request failed
// (python exit STATUS). " + standard error or "Unknown Python error"; "Invalid
// python JSON: " + cause; the file system's text when the script cannot be
// written.
Result<Json> fetch_trends(const TrendsQuery& query, const TrendsContext& context);

// Args: none. Blocking pool.
Result<Json> get_google_search_trends_dependency_status(CommandCall& call);
// Args: keywords (strings), timeframe, geo. Task only.
Result<Json> get_google_search_trends(CommandCall& call);

}  // namespace tavorin::lib::trends
