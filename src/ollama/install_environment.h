// The install environment the first-run wizard shows: platform, processor,
// graphics kind, the five compute-backend choices and the Ollama status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/platform_probes.h"

namespace tavorin::ollama {

struct InstallEnvironment {
  std::string os;
  std::string arch;
  std::string cpu_name;
  std::optional<std::string> gpu_type;
  std::optional<std::string> gpu_name;
  std::vector<ComputeBackendOption> compute_backends;
  Json ollama;  // the OllamaStatus record
};

// {id, label, description, available, recommended}
Json serialize_compute_backend_option(const ComputeBackendOption& option);
// {os, arch, cpuName, gpuType, gpuName, computeBackends, ollama}; absent texts as null.
Json serialize_install_environment(const InstallEnvironment& environment);

}  // namespace tavorin::ollama
