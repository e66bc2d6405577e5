// Starting and stopping the local Ollama server.
//
// The server runs `ollama serve` detached in its own session with its output
// discarded, and is left running when the app ends. A waiter thread reaps it so
// no zombie stays, and the registry of servers this app started is what a
// restart ends first; other servers are ended only when they belong to the
// current user and their executable is the located program. Nothing is ever
// ended by a name match.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace tavorin::ollama {

inline constexpr std::string_view kServeStarted = "Ollama serve started.";
inline constexpr std::string_view kStartFailedPrefix = "Could not start Ollama: ";
inline constexpr std::string_view kProgramNotFound = "no ollama program was found.";
inline constexpr std::string_view kRestartFailedPrefix = "Could not restart Ollama: ";
inline constexpr std::string_view kRestarted = "Ollama restarted and answers on ";

// The variables added to the app's own environment for `ollama serve`:
// OLLAMA_NUM_PARALLEL for a parallel count above 0; the variables of the one
// backend chosen by the fixed priority cuda, rocm, metal, vulkan, cpu; and
// OLLAMA_HOST = "127.0.0.1:11434" unless `user_ollama_host` already names a
// loopback address, so the server is never exposed to the network by an
// inherited setting.
std::map<std::string, std::string> ollama_serve_environment(
    std::optional<uint32_t> parallel, const std::optional<std::vector<std::string>>& compute_backends,
    const std::optional<std::string>& user_ollama_host);

// True for "127.x.x.x", "localhost" and "::1" hosts, with or without scheme and port.
bool is_loopback_ollama_host(std::string_view value);

struct ServeLaunch {
  bool started = false;
  pid_t pid = -1;
  std::string message;  // "Ollama serve started." or "Could not start Ollama: {e}"
};

// Starts `program serve` detached with the environment above added.
ServeLaunch start_ollama_serve(const std::optional<std::string>& program,
                               const std::map<std::string, std::string>& environment);

// Ends the servers this app started and the current user's processes whose
// executable is `program`: SIGTERM, then SIGKILL for those still there after a
// grace period; then pauses so the port is free. Answers how many were ended.
size_t stop_ollama(const std::optional<std::string>& program,
                   std::chrono::milliseconds pause = std::chrono::milliseconds(800));

// The pids of servers this app started that have not ended yet.
std::vector<pid_t> started_ollama_servers();

// What a start or a restart is asked for (the commands' arguments).
struct ServiceOptions {
  std::optional<uint32_t> parallel;
  std::optional<std::vector<std::string>> compute_backends;
};

// Starts the server; answers {success, message} as start_ollama_service does.
Json start_ollama_service_with(const ServiceOptions& options);

// Ends running servers, starts one and waits for its answer; answers {success,
// message} as restart_ollama_service does.
Json restart_ollama_service_with(const ServiceOptions& options);

}  // namespace tavorin::ollama
