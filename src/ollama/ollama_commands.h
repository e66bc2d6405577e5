// The narrow proxy between the page and the local Ollama server: the model list,
// one JSON request below "/api/", and a streamed chat forwarded line by line.
//
// Every command checks its base URL with the endpoint guard first and builds its
// own client; nothing outlives a call. All three run as tasks (they block on the
// network).
#pragma once

#include <string>
#include <string_view>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::ollama {

inline constexpr std::string_view kMethodNotAllowed = "Ollama requests only support GET or POST.";

// "Could not reach Ollama at {base}: {e}"
std::string unreachable_message(const std::string& base, const std::string& cause);
// "Could not load Ollama models (HTTP {status}). Make sure Ollama is running locally."
std::string model_list_status_message(long status);
// "Could not parse Ollama model list: {e}"
std::string model_list_parse_message(const std::string& cause);
// "Ollama request failed (HTTP {status})."
std::string request_status_message(long status);
// "Could not parse Ollama response: {e}"
std::string response_parse_message(const std::string& cause);
// "Ollama did not return a response (HTTP {status})."
std::string stream_status_message(long status);
// "Ollama's reply is larger than 64 MiB, so it was not read."
std::string reply_too_large_message();
// "Could not read Ollama stream: {e}"
std::string stream_read_message(const std::string& cause);

// The entries of a parsed /api/tags reply: [{name, size, modifiedAt}], in the
// server's order; blank or non-text names skipped; no `models` array gives [].
Json model_entries(const Json& reply);

// Args {baseUrl}. GETs base + "/api/tags" and answers the model entries.
// Errors: the guard's sentences, "Could not create Ollama HTTP client: {e}", and
// the unreachable, model-list status and model-list parse sentences above. Task.
Result<Json> list_ollama_models(CommandCall& call);

// Args {baseUrl, path, method, body?}. Sends GET or POST to base + path (a
// present, non-null body as JSON with Content-Type application/json, also on a
// GET) and answers the parsed reply unchanged. Errors, first failure wins: the
// guard's and path sentences, "Ollama requests only support GET or POST.", the
// client set-up sentence, unreachable, request status, response parse. Task.
Result<Json> request_ollama_json(CommandCall& call);

// Args {baseUrl, body, onEvent}. POSTs body to base + "/api/chat" and sends on
// the channel one {type "chunk", line} per non-blank line, then {type
// "complete"}; answers null. A failing status or a broken body sends {type
// "error", message} and answers the same sentence; a guard, client or connection
// failure answers its sentence and sends nothing. When the page is gone the read
// stops at once and the command answers null. The reply may be silent for at most
// 120 s at a time and last 30 minutes in all; a line longer than 16 MiB ends it
// with "Could not read Ollama stream: a line of the reply is longer than 16 MiB".
// Task.
Result<Json> stream_ollama_chat(CommandCall& call);

}  // namespace tavorin::ollama
