// The two commands that carry the user's own keys to the cloud chat providers
// (OpenAI, Anthropic, Gemini, Perplexity): one chat request whose body the page
// built in the provider's format, answered with the provider's JSON unchanged,
// and a key check. Nothing is streamed, retried or kept; each call has its own
// client. Both run as tasks (they block on the network).
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib::providers {

// Args {provider, model?, apiKey, body}. Posts body to the provider's chat
// endpoint with its authentication and answers the parsed reply. Errors, first
// failure wins: "Unsupported provider.", "Gemini model is required.", "Could not
// prepare Anthropic API key header.", "Could not build Perplexity request body.",
// "Could not reach provider API: {e}", "Provider chat request failed with status
// {status}: {text}" (the reply's text shortened, the key masked), "Could not
// parse provider response: {e}". Task.
Result<Json> request_provider_chat_completion(CommandCall& call);

// Args {provider, apiKey}. Makes the provider's cheapest authenticated call and
// answers {isValid}: true for 2xx, false for 401 and 403 (Gemini also 400); the
// reply body is not read. Errors: "Unsupported provider.", "Could not prepare
// Anthropic API key header.", "Could not build Gemini validation URL: {e}",
// "Could not reach provider API: {e}", "{provider} validation failed with
// status: {status}". Task.
Result<Json> validate_provider_api_key(CommandCall& call);

// Args {apiKey, body}. Posts body to OpenAI's embeddings endpoint with the key
// as a bearer token and answers the parsed reply. Errors: "Could not reach
// provider API: {e}", "OpenAI embeddings request failed ({status} {reason})",
// "Could not parse provider response: {e}". Task.
Result<Json> request_openai_embeddings(CommandCall& call);

}  // namespace tavorin::lib::providers
