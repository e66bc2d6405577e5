/*
 * Runs a Python helper script to answer search-trend queries, and probes whether the interpreter
 * has a package for it. A query is first recorded with the rate limiter; then the script is
 * written to a temporary folder and run as a child with the request as JSON on standard input. Its
 * output becomes either an error sentence or a filtered result object. The two command functions
 * at the end choose the interpreter and start these steps. Failures travel as Result values, so an
 * early return still runs the destructor that removes the folder.
 */
#include "lib/trends/trends_helper.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "common/child_process.h"
#include "common/utf8.h"
#include "storage/app_data_dir.h"

namespace tavorin::lib::trends {
namespace {

namespace fs = std::filesystem;

// find_spec looks a top-level package up without importing it. pytrends_modern wins when both are
// present; with neither, the probe prints {"module": null}, which check_trends_dependencies
// reports as missing.
constexpr char kProbe[] =
    "import importlib.util, json; module = 'pytrends_modern' if importlib.util.find_spec('pytrends_modern') else "
    "('pytrends' if importlib.util.find_spec('pytrends') else None); print(json.dumps({'module': module}))";

std::string trim(std::string_view text) {
  constexpr std::string_view kWhite = " \t\r\n\f\v";
  size_t start = text.find_first_not_of(kWhite);
  if (start == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(kWhite);
  return std::string(text.substr(start, end - start + 1));
}

// One JSON document with only JSON white space around it.
Result<Json> parse_whole_json(const std::string& text) { return parse_json(text); }

// A string that reads in full as a decimal floating-point number (optional
// sign, digits with an optional fraction, an optional exponent) or as inf,
// infinity or nan in any letter case; no surrounding white space.
std::optional<double> numeric_text(const std::string& text) {
  std::string_view rest(text);
  bool negative = false;
  // The sign is taken off because std::from_chars accepts no leading '+', and is put back on
  // return: "-1e3" is parsed as 1000 and returned as -1000.
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  std::string lowered;
  for (char c : rest) lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lowered == "inf" || lowered == "infinity") return negative ? -INFINITY : INFINITY;
  if (lowered == "nan") return NAN;
  size_t i = 0, digits = 0;
  while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i, ++digits;
  if (i < rest.size() && rest[i] == '.') {
    ++i;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i, ++digits;
  }
  // "5." and ".5" pass, "." and "e5" do not.
  if (digits == 0) return std::nullopt;
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
    size_t j = i + 1;
    if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) ++j;
    size_t exponent_digits = 0;
    while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9') ++j, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
    i = j;
  }
  if (i != rest.size()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec == std::errc::result_out_of_range) value = INFINITY;  // overflow; underflow reads as 0 below
  (void)end;
  return negative ? -value : value;
}

// JSON has no infinity or NaN, so a related value of "inf" is given as null instead of being
// dropped.
Json finite_or_null(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// Keeps, in their original order, the items with a string under label_key and a value that reads
// as a number. A bad item is skipped without failing the list, and a list of the wrong type gives
// [].
Json related_list(const Json& list, const char* label_key) {
  Json out = Json::array();
  if (!list.is_array()) return out;
  for (const Json& item : list) {
    if (!item.is_object()) continue;
    auto label = item.find(label_key);
    auto value = item.find("value");
    if (label == item.end() || !label->is_string() || value == item.end()) continue;
    // Stays empty for other types, such as true or null, and for text such as " 42", whose leading
    // space numeric_text refuses; the item is then dropped.
    std::optional<double> number;
    if (value->is_number()) number = value->get<double>();
    if (value->is_string()) number = numeric_text(value->get<std::string>());
    if (!number) continue;
    out.push_back(Json{{label_key, *label}, {"value", finite_or_null(*number)}});
  }
  return out;
}

// std::map hands over its keys in byte order, so members are added to the object already sorted.
Json sorted_object(std::map<std::string, Json> members) {
  Json out = Json::object();
  for (auto& [key, value] : members) out[key] = std::move(value);
  return out;
}

// A private folder for one request's script, removed with it when the request ends.
class ScriptFolder {
 public:
  // path_ is empty when write failed before the folder existed. The error_code overload keeps a
  // failed removal from throwing out of the destructor.
  ~ScriptFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // Call it once for each object: path_ holds a single folder, so a second call would lose track
  // of the first. The returned file lasts only as long as this object.
  Result<fs::path> write(std::string_view script, int64_t now_ms) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return fail(ec.message());
    // mkdtemp fills in the X characters in place and creates a new folder each time, so two
    // requests in the same millisecond do not collide.
    std::string pattern = (base / "tavorin-trends-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return fail(std::strerror(errno));
    // Set before the file is opened, so that the destructor also removes the folder when a later
    // step fails.
    path_ = pattern;
    fs::path file = path_ / ("tavorin_google_trends_" + std::to_string(now_ms) + ".py");
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    // write may take only part of the text, so the loop goes on with the rest; an interrupted call
    // is repeated.
    while (!script.empty()) {
      ssize_t n = ::write(fd, script.data(), script.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Copied before close, which may change errno.
        std::string cause = std::strerror(errno);
        ::close(fd);
        return fail(cause);
      }
      script.remove_prefix(static_cast<size_t>(n));
    }
    if (::close(fd) != 0) return fail(std::strerror(errno));
    return file;
  }

 private:
  fs::path path_;
};

}  // namespace

Result<fs::path> trends_venv_folder() {
  TAVORIN_TRY(fs::path data, storage::resolve_app_data_dir());
  return data / "google-trends" / "venv";
}

std::string find_python_command() {
  auto venv = trends_venv_folder();
  if (venv) {
    fs::path python = *venv / "bin" / "python3";
    struct stat st {};
    // stat follows links, so a python3 that links to a regular file passes. The regular-file test
    // is needed because a folder can also satisfy X_OK.
    if (::stat(python.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(python.c_str(), X_OK) == 0)
      return sanitize_utf8(python.string());
  }
  return "python3";
}

Result<Json> check_trends_dependencies(const std::string& python) {
  ChildOptions options;
  options.time_limit = kProbeTimeLimit;
  options.capture_stderr = true;
  ChildOutput out = run_child({python, "-c", kProbe}, options);
  if (!out.started) return fail("Could not start " + python + ": " + out.start_error);
  if (out.timed_out) return fail(kProbeTimedOut);
  // Tested before standard output is parsed: a failing probe yields a status, whereas unreadable
  // output from one that exits with 0 is an error.
  if (out.exit_status != 0) {
    std::string message = trim(sanitize_utf8(out.stderr_text));
    return Json{{"available", false},
                {"pythonCommand", python},
                {"moduleName", nullptr},
                {"message", message.empty() ? "Python could not check installed packages." : message}};
  }
  auto parsed = parse_whole_json(sanitize_utf8(out.stdout_text));
  if (!parsed) return fail("Invalid Python JSON: " + parsed.error());
  if (parsed->is_object() && parsed->contains("module") && (*parsed)["module"].is_string())
    return Json{{"available", true},
                {"pythonCommand", python},
                {"moduleName", (*parsed)["module"]},
                {"message", kDependenciesInstalled}};
  return Json{
      {"available", false}, {"pythonCommand", python}, {"moduleName", nullptr}, {"message", kDependencyMissing}};
}

std::string helper_request(const TrendsQuery& query) {
  return dump_json(Json{
      {"geo", query.geo}, {"hl", "en-US"}, {"keywords", query.keywords}, {"timeframe", query.timeframe}, {"tz", 360}});
}

Json trends_result(const Json& answer) {
  Json dates = Json::array();
  if (auto it = answer.find("dates"); it != answer.end() && it->is_array())
    for (const Json& d : *it)
      if (d.is_string()) dates.push_back(d);
  std::map<std::string, Json> values, queries, topics;
  if (auto it = answer.find("values"); it != answer.end() && it->is_object())
    for (const auto& [key, list] : it->items()) {
      if (!list.is_array()) continue;
      Json numbers = Json::array();
      for (const Json& n : list)
        if (n.is_number()) numbers.push_back(finite_or_null(n.get<double>()));
      // An entry that is no number is dropped together with its place: [1,"2",2.5] becomes
      // [1.0,2.5]. Unlike in related_list, numeric strings are not read.
      values[key] = std::move(numbers);
    }
  // A key whose list has the wrong type is kept with [], because related_list returns an empty
  // array; in values such a key is left out.
  if (auto it = answer.find("relatedQueries"); it != answer.end() && it->is_object())
    for (const auto& [key, list] : it->items()) queries[key] = related_list(list, "query");
  if (auto it = answer.find("relatedTopics"); it != answer.end() && it->is_object())
    for (const auto& [key, list] : it->items()) topics[key] = related_list(list, "topic");
  return Json{{"dates", std::move(dates)},
              {"values", sorted_object(std::move(values))},
              {"relatedQueries", sorted_object(std::move(queries))},
              {"relatedTopics", sorted_object(std::move(topics))}};
}

Result<Json> fetch_trends(const TrendsQuery& query, const TrendsContext& context) {
  auto now = std::chrono::system_clock::now();
  // Comes before the helper is started, so a request that fails later has still been counted, and
  // a refusal by the limiter starts no child.
  TAVORIN_CHECK(context.limiter->record(context.rate_limit_file, now));
  std::string request = helper_request(query);
  auto since_epoch = now.time_since_epoch();
  if (since_epoch.count() < 0) return fail("the system clock is set before 1970");
  int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();

  // Must outlive run_child, as its destructor deletes the script the child reads.
  ScriptFolder folder;
  TAVORIN_TRY(fs::path script, folder.write(kGoogleTrendsHelperScript, now_ms));
  ChildOptions options;
  options.time_limit = context.time_limit;
  options.capture_stderr = true;
  options.stdin_text = std::move(request);
  ChildOutput out = run_child({context.python, "-P", script.string()}, options);
  if (!out.started) return fail("Could not start " + context.python + ": " + out.start_error);
  // duration_cast drops fractions: a limit of 2000 ms reads as 2 seconds, 1500 ms as 1.
  if (out.timed_out)
    return fail("Google trends request timed out after " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(context.time_limit).count()) +
                " seconds.");

  std::string text = sanitize_utf8(out.stdout_text);
  auto parsed = parse_whole_json(text);
  // On a non-zero exit the helper's own JSON error is preferred, then its standard error text,
  // then a fixed phrase. Output that does not parse is not reported as such here.
  if (out.exit_status != 0) {
    if (parsed && parsed->is_object() && parsed->contains("error") && (*parsed)["error"].is_string())
      return fail("Google trends error: " + (*parsed)["error"].get<std::string>());
    std::string err = trim(sanitize_utf8(out.stderr_text));
    return fail("Google trends request failed (python exit " + exit_status_text(out) + "). " +
                (err.empty() ? std::string("Unknown Python error") : err));
  }
  if (!parsed) {
    // A helper that exited cleanly without taking its request says why here.
    if (!out.stdin_error.empty() && text.empty()) return fail(out.stdin_error);
    return fail("Invalid python JSON: " + parsed.error());
  }
  if (parsed->is_object() && parsed->contains("error") && (*parsed)["error"].is_string())
    return fail("Google trends error: " + (*parsed)["error"].get<std::string>());
  return trends_result(*parsed);
}

Result<Json> get_google_search_trends_dependency_status(CommandCall&) {
  return check_trends_dependencies(find_python_command());
}

Result<Json> get_google_search_trends(CommandCall& call) {
  Args args(call);
  // Arguments that cannot be read end the call before fetch_trends, so it is not recorded with the
  // limiter.
  TrendsQuery query;
  TAVORIN_TRY(query.keywords, args.required_string_list("keywords"));
  TAVORIN_TRY(query.timeframe, args.required_string("timeframe"));
  TAVORIN_TRY(query.geo, args.required_string("geo"));
  TAVORIN_TRY(fs::path file, trends_rate_limit_path());
  return fetch_trends(query, {file, &TrendsRateLimiter::shared(), find_python_command()});
}

}  // namespace tavorin::lib::trends
