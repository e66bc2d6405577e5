/*
 * Finds an ollama program on disk, asks it for its version, and asks a list of base addresses
 * whether a server answers there. detect_ollama_install does the lookup and then runs the program;
 * get_ollama_status takes that result, adds the GPU detection and probes the bases only for an
 * installed program; to_json turns the outcome into the reply. Failures on the way leave fields
 * empty or false instead of being reported as errors.
 */
#include "ollama/ollama_lifecycle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "common/app_folders.h"
#include "common/child_process.h"
#include "common/unicode_space.h"
#include "ollama/endpoint_guard.h"
#include "ollama/install_environment.h"
#include "ollama/ollama_http.h"

namespace tavorin::ollama {
namespace {

constexpr std::string_view kVersionPrefix = "ollama version ";

// stat follows symbolic links, so a link to an executable counts. The regular-file test rejects a
// directory, whose execute bit would pass access.
bool is_executable_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string ollama_install_dir() {
  // Without any home the folder is taken relative to the working directory.
  auto data = app_folder(XdgFolder::kData);
  return ((data ? std::move(data).value() : std::filesystem::path(".local/share") / kAppIdentifier) / "ollama")
      .string();
}

std::optional<std::string> locate_ollama_program() {
  for (const std::string& candidate :
       {ollama_install_dir() + "/bin/ollama", std::string("/usr/local/bin/ollama"), std::string("/usr/bin/ollama")}) {
    if (is_executable_file(candidate)) return candidate;
  }
  // Reached only when no fixed path holds an executable file, so PATH cannot override the app's
  // own folder.
  return find_program("ollama");
}

std::optional<std::string> parse_ollama_version(const std::string& printed) {
  std::string text = std::string(trim_unicode_space(sanitize_utf8(printed)));
  // The text is trimmed before this test, so leading blanks in the output do not hide the prefix.
  if (text.rfind(kVersionPrefix, 0) == 0) text.erase(0, kVersionPrefix.size());
  if (text.empty()) return std::nullopt;
  return text;
}

OllamaInstallation detect_ollama_install() {
  OllamaInstallation found;
  found.program = locate_ollama_program();
  found.installed = found.program.has_value();
  if (!found.installed) return found;
  ChildOptions options;
  options.time_limit = std::chrono::seconds(10);
  auto out = run_child({*found.program, "--version"}, options);
  // A program that cannot start, runs past ten seconds or exits non-zero still counts as
  // installed; only its version stays empty.
  if (out.started && !out.timed_out && out.exit_status == 0) found.version = parse_ollama_version(out.stdout_text);
  return found;
}

Json to_json(const OllamaStatus& s) {
  Json out = Json::object();
  out["installed"] = s.installed;
  out["running"] = s.running;
  // Absent values are written as null, so the reply has the same keys in each case.
  out["version"] = s.version ? Json(*s.version) : Json(nullptr);
  out["gpuType"] = s.gpu_type ? Json(*s.gpu_type) : Json(nullptr);
  out["gpuName"] = s.gpu_name ? Json(*s.gpu_name) : Json(nullptr);
  out["os"] = s.os;
  out["modelCount"] = s.model_count ? Json(*s.model_count) : Json(nullptr);
  return out;
}

std::vector<std::string> default_status_probe_bases() {
  return {"http://127.0.0.1:11434", "http://localhost:11434", "http://[::1]:11434"};
}

ProbeAnswer probe_running_server(const std::vector<std::string>& bases) {
  for (const auto& text : bases) {
    auto base = normalize_ollama_base_url(text);
    if (!base) continue;
    auto client = build_ollama_client(kStatusProbeLimits);
    if (!client) continue;
    auto reply = client->send(*base, "/api/tags", "GET", std::nullopt);
    if (!reply || reply->status < 200 || reply->status > 299) continue;
    auto reply_json = parse_json(reply->body);
    if (!reply_json || !reply_json->is_object()) continue;
    const Json& parsed = *reply_json;
    auto models = parsed.find("models");
    // Another service on the port may answer with valid JSON, so only an object with a "models"
    // array counts. An empty array is still a running server, with a count of 0.
    if (models == parsed.end() || !models->is_array()) continue;
    return {true, static_cast<uint32_t>(models->size())};
  }
  return {};
}

OllamaStatus get_ollama_status(const OllamaInstallation& install, const GpuDetection& gpu,
                               const std::vector<std::string>& bases) {
  OllamaStatus status;
  status.installed = install.installed;
  status.version = install.version;
  status.gpu_type = gpu.kind;
  status.gpu_name = gpu.name;
  if (install.installed) {
    ProbeAnswer answer = probe_running_server(bases);
    status.running = answer.running;
    status.model_count = answer.model_count;
  }
  return status;
}

}  // namespace tavorin::ollama
