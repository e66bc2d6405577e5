/*
 * Turns command calls into calls on the status, install and service code and shapes the results as
 * JSON. Starting and restarting share one argument parser, so both accept and reject the same
 * input, and a bad argument ends the command before any server is touched. The two status commands
 * take no arguments and detect the program and the GPU afresh on each call.
 */
#include "ollama/ollama_lifecycle_commands.h"

#include "common/platform_probes.h"
#include "ollama/install_environment.h"
#include "ollama/ollama_install.h"
#include "ollama/ollama_lifecycle.h"
#include "ollama/ollama_service.h"

namespace tavorin::ollama {
namespace {

Result<ServiceOptions> parse_service_args(const CommandCall& call) {
  Args args(call);
  ServiceOptions out;
  TAVORIN_TRY(out.parallel, args.optional_u32("parallel"));
  TAVORIN_TRY(std::optional<Json> list, args.optional_array("computeBackends"));
  // An absent list leaves compute_backends unset, while an empty one stores an empty vector.
  // ollama_serve_environment sets no backend variable in either case.
  if (list) {
    std::vector<std::string> ids;
    for (const auto& item : *list) {
      // One item of another type rejects the whole call; the strings read before it are dropped
      // with the local list.
      if (!item.is_string()) return args.type_error("computeBackends", item, "a string");
      ids.push_back(item.get<std::string>());
    }
    out.compute_backends = std::move(ids);
  }
  return out;
}

}  // namespace

Result<Json> check_ollama_status(CommandCall&) {
  OllamaInstallation install = detect_ollama_install();
  return to_json(get_ollama_status(install, detect_gpu()));
}

Result<Json> get_install_environment(CommandCall&) {
  GpuDetection gpu = detect_gpu();
  InstallEnvironment env;
  env.os = "linux";
  env.arch = "x86_64";
  env.cpu_name = read_cpu_name();
  env.gpu_type = gpu.kind;
  env.gpu_name = gpu.name;
  env.compute_backends = accelerator_options();
  env.ollama = to_json(get_ollama_status(detect_ollama_install(), detect_gpu()));
  return serialize_install_environment(env);
}

Result<Json> install_ollama(CommandCall& call) {
  TAVORIN_TRY(bool confirmed, Args(call).required_bool("confirmedUnverifiedDownload"));
  TAVORIN_TRY(InstallOutcome outcome, install_ollama_with(confirmed, detect_gpu(), ollama_install_settings()));
  return Json{{"success", outcome.success}, {"message", outcome.message}, {"installVariant", outcome.variant}};
}

Result<Json> start_ollama_service(CommandCall& call) {
  TAVORIN_TRY(ServiceOptions options, parse_service_args(call));
  return start_ollama_service_with(options);
}

Result<Json> restart_ollama_service(CommandCall& call) {
  TAVORIN_TRY(ServiceOptions options, parse_service_args(call));
  return restart_ollama_service_with(options);
}

}  // namespace tavorin::ollama
