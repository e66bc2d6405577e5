// The commands over the local Ollama server's life: its status and the install
// environment of the first-run wizard, installing it, starting and restarting it.
// Every one runs as a task: they run child processes, probe the loopback port or
// download.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::ollama {

// No args. Answers OllamaStatus; never fails. Runs child processes and probes
// the loopback port: task only.
Result<Json> check_ollama_status(CommandCall& call);

// No args. Answers InstallEnvironment {os "linux", arch, cpuName, gpuType,
// gpuName, computeBackends, ollama}; never fails. Task only.
Result<Json> get_install_environment(CommandCall& call);

// Args {confirmedUnverifiedDownload: bool}. Answers OllamaInstallResult
// {success, message, installVariant}; audit lines go to standard error. Errors:
// "Could not save installer: {e}". Task (downloads and unpacks).
Result<Json> install_ollama(CommandCall& call);

// Args {parallel?: u32, computeBackends?: [text]}. Starts the server; answers
// OllamaServiceResult {success, message}: success true with "Ollama serve
// started.", or false with "Could not start Ollama: {e}" when no program was
// found or it could not be started. Task.
Result<Json> start_ollama_service(CommandCall& call);

// Same args and answer. Ends running servers first (see stop_ollama), starts
// the server and waits until it answers a model list on its address
// (OLLAMA_HOST as ollama_serve_environment sets it); then success true with
// "Ollama restarted and answers on {address}.". Success false with "Could not
// start Ollama: {e}" as for a start, or "Could not restart Ollama: " followed by
// the cause when something this app does not end still holds the address
// (naming its user, or its process), when the new server ends before
// answering, or when it stays silent for 20 seconds. Task.
Result<Json> restart_ollama_service(CommandCall& call);

}  // namespace tavorin::ollama
