// Whether Ollama is installed and answering, and the install environment of the
// first-run wizard.
//
// "Installed" and "the program to launch" are one lookup, so the status never
// claims an installation that the start command would not find: the app's own
// install folder under the XDG data folder, then /usr/local/bin, /usr/bin, then
// PATH, searched in-process.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/platform_probes.h"
#include "common/result.h"

namespace tavorin::ollama {

// <XDG data folder>/app.tavorin.desktop/ollama, the folder install_ollama fills.
std::string ollama_install_dir();

// The ollama program by the lookup above, or nullopt.
std::optional<std::string> locate_ollama_program();

// The version text printed by `ollama --version`: trimmed, a leading
// "ollama version " removed; nullopt when nothing is left.
std::optional<std::string> parse_ollama_version(const std::string& printed);

struct OllamaInstallation {
  bool installed = false;
  std::optional<std::string> program;
  std::optional<std::string> version;
};

// Locates the program and, when found, runs it with "--version".
OllamaInstallation detect_ollama_install();

struct OllamaStatus {
  bool installed = false;
  bool running = false;
  std::optional<std::string> version;
  std::optional<std::string> gpu_type;
  std::optional<std::string> gpu_name;
  std::string os = "linux";
  std::optional<uint32_t> model_count;
};

// {installed, running, version, gpuType, gpuName, os, modelCount}
Json to_json(const OllamaStatus& status);

// The bases the status probe tries, in order.
std::vector<std::string> default_status_probe_bases();

// Which of `bases` answers a model list (3 s each, first answer wins); asked
// only when installed. Never fails.
struct ProbeAnswer {
  bool running = false;
  std::optional<uint32_t> model_count;
};
ProbeAnswer probe_running_server(const std::vector<std::string>& bases);

// The status from an installation and GPU detection already made.
OllamaStatus get_ollama_status(const OllamaInstallation& install, const GpuDetection& gpu,
                               const std::vector<std::string>& bases = default_status_probe_bases());

}  // namespace tavorin::ollama
