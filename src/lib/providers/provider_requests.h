// The HTTP requests of the four cloud chat providers: endpoint, authentication
// headers and body for a chat call and for the cheapest authenticated key
// check, plus the texts every failure sentence is built from.
//
// Keys travel only where each provider wants them, all in headers: OpenAI and
// Perplexity as a bearer token, Anthropic as `x-api-key`, Gemini as
// `x-goog-api-key` (so no key ever stands in a URL, a log line or an error
// text). A key is used exactly as passed; one holding CR, LF or NUL is refused
// before anything is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/http_client.h"
#include "common/json.h"
#include "common/result.h"
#include "lib/providers/cloud_endpoints.h"

namespace tavorin::lib::providers {

inline constexpr std::string_view kUnsupportedProvider = "Unsupported provider.";
inline constexpr std::string_view kAnthropicKeyRefused = "Could not prepare Anthropic API key header.";
inline constexpr std::string_view kGeminiModelRequired = "Gemini model is required.";
inline constexpr std::string_view kAnthropicVersion = "2023-06-01";

enum class ChatProvider { kOpenAi, kAnthropic, kGemini, kPerplexity };

// Exact, lower-case ids; anything else is nullopt.
std::optional<ChatProvider> chat_provider(std::string_view id);

// Display names of the catalogue mapped to API ids; any other name unchanged.
std::string gemini_api_model(const std::string& model);
std::string perplexity_api_model(const std::string& model);

// "Could not reach provider API: {cause}"
std::string unreachable_message(const std::string& cause);
// "Provider chat request failed with status {status}: {text}"
std::string chat_status_message(long status, const std::string& text);
// "Could not parse provider response: {cause}"
std::string parse_message(const std::string& cause);
// "Could not build Gemini validation URL: {cause}"
std::string gemini_validation_url_message(const std::string& cause);
// "{provider} validation failed with status: {status}"
std::string validation_status_message(std::string_view provider, long status);

// Outside text made fit for a sentence: valid UTF-8, every occurrence of the
// key replaced, and cut to a couple of thousand bytes.
std::string shortened_reply_text(std::string_view text, std::string_view key);

// The chat call. `model` matters only for Gemini (part of the path) and
// Perplexity (replaces the body's model). Failures are whole sentences.
Result<http::Request> chat_request(ChatProvider provider, const std::optional<std::string>& model,
                                   const std::string& key, Json body);

// The OpenAI embeddings call (POST /v1/embeddings, bearer key) with the page's
// body. Failures are whole sentences.
Result<http::Request> openai_embeddings_request(const std::string& key, const Json& body);

// "OpenAI embeddings request failed ({status} {reason})"
std::string embeddings_status_message(long status);

// The key check. Failures are whole sentences.
Result<http::Request> validation_request(ChatProvider provider, const std::string& key);

}  // namespace tavorin::lib::providers
