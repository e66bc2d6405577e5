#include "ollama/install_environment.h"

namespace tavorin::ollama {

Json serialize_compute_backend_option(const ComputeBackendOption& option) { return to_json(option); }

Json serialize_install_environment(const InstallEnvironment& env) {
  Json out = Json::object();
  out["os"] = env.os;
  out["arch"] = env.arch;
  out["cpuName"] = env.cpu_name;
  out["gpuType"] = env.gpu_type ? Json(*env.gpu_type) : Json(nullptr);
  out["gpuName"] = env.gpu_name ? Json(*env.gpu_name) : Json(nullptr);
  Json backends = Json::array();
  for (const auto& option : env.compute_backends) backends.push_back(serialize_compute_backend_option(option));
  out["computeBackends"] = std::move(backends);
  out["ollama"] = env.ollama;
  return out;
}

}  // namespace tavorin::ollama
