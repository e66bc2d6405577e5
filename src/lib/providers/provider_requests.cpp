/*
 * Turns a provider id, a key and a JSON body into a ready HTTP request, and words the error
 * sentences the commands answer with. The builders choose path and body and leave the rest to
 * request_for, which checks the key, resolves the service's address with a time limit and adds the
 * headers. Nothing here sends anything, so a failure found here comes before any traffic. Text
 * from outside goes through shortened_reply_text before it is quoted.
 */
#include "lib/providers/provider_requests.h"

#include <array>
#include <utility>

namespace tavorin::lib::providers {
namespace {

// A chat reply is not streamed to the page, so the whole answer has to fit in these ten minutes. A
// key check gets one minute.
constexpr std::chrono::milliseconds kChatLimit{600000};
constexpr std::chrono::milliseconds kValidationLimit{60000};
// Counted in bytes before the ellipsis, which adds three more.
constexpr size_t kMaxReplyTextBytes = 2000;

// Left is the name as shown to the user, right the one the API takes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kGeminiModels{{
    {"Gemini 2.5 Pro", "gemini-2.5-pro"},
    {"Gemini 2.5 Flash", "gemini-2.5-flash"},
    {"Gemini 2.5 Flash-Lite", "gemini-2.5-flash-lite"},
}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kPerplexityModels{{
    {"Sonar", "sonar"},
    {"Sonar Pro", "sonar-pro"},
    {"Sonar Reasoning Pro", "sonar-reasoning-pro"},
    {"Sonar Deep Research", "sonar-deep-research"},
}};

// The match is exact and a name not in the table is returned unchanged, so a newer or custom model
// works without an entry here.
template <size_t N>
std::string mapped(const std::array<std::pair<std::string_view, std::string_view>, N>& table,
                   const std::string& model) {
  for (const auto& [shown, api] : table)
    if (model == shown) return std::string(api);
  return model;
}

CloudService service_of(ChatProvider provider) {
  switch (provider) {
    case ChatProvider::kOpenAi: return CloudService::kOpenAi;
    case ChatProvider::kAnthropic: return CloudService::kAnthropic;
    case ChatProvider::kGemini: return CloudService::kGemini;
    case ChatProvider::kPerplexity: return CloudService::kPerplexity;
  }
  // Reached only by a value outside the enum, since the switch covers all four providers.
  return CloudService::kOpenAi;
}

// One path segment: everything but the unreserved characters is encoded, so a
// model name can never add a segment, a query or a fragment.
std::string encode_segment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The byte must be unsigned: as a negative char, a byte above 0x7F would index in front of kHex.
  // "é" is C3 A9 and becomes %C3%A9.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// The header that carries the key, or the refusal sentence for a key that
// cannot stand in a header.
Result<http::Header> key_header(ChatProvider provider, const std::string& key) {
  switch (provider) {
    case ChatProvider::kAnthropic:
      // Anthropic has its own sentence for a bad key; the others below use the unreachable form.
      if (!fits_in_header(key)) return fail(std::string(kAnthropicKeyRefused));
      return http::Header{"x-api-key", key};
    case ChatProvider::kGemini:
      if (!fits_in_header(key)) return fail(unreachable_message("header x-goog-api-key is not allowed"));
      return http::Header{"x-goog-api-key", key};
    case ChatProvider::kOpenAi:
    case ChatProvider::kPerplexity:
      if (!fits_in_header(key)) return fail(unreachable_message("header Authorization is not allowed"));
      return http::Header{"Authorization", "Bearer " + key};
  }
  return fail(std::string(kUnsupportedProvider));
}

enum class Purpose { kChat, kValidation };

Result<http::Request> request_for(ChatProvider provider, const std::string& key, std::string_view path,
                                  Purpose purpose) {
  // The key is checked before the address, so with both bad the error is about the key.
  TAVORIN_TRY(http::Header auth, key_header(provider, key));
  auto base = service_request(service_of(provider), path, purpose == Purpose::kChat ? kChatLimit : kValidationLimit);
  if (!base.ok()) {
    // Just the key check words this differently; a Gemini chat with the same bad address gets the
    // unreachable sentence.
    if (provider == ChatProvider::kGemini && purpose == Purpose::kValidation)
      return fail(gemini_validation_url_message(base.error()));
    return fail(unreachable_message(base.error()));
  }
  http::Request request = std::move(base).value();
  if (provider == ChatProvider::kAnthropic) {
    request.headers.emplace_back("anthropic-version", std::string(kAnthropicVersion));
    request.headers.emplace_back("anthropic-dangerous-direct-browser-access", "true");
  }
  request.headers.push_back(std::move(auth));
  return request;
}

// Cuts at a character boundary.
std::string cut_utf8(std::string text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // text[end] is the first byte to be dropped. If it is a continuation byte (10xxxxxx), the cut
  // would split a character, so end moves back to that character's first byte. With a three-byte
  // character starting at 1999 and a limit of 2000, the text ends at 1999 bytes.
  size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text + "…";
}

}  // namespace

std::optional<ChatProvider> chat_provider(std::string_view id) {
  if (id == "openai") return ChatProvider::kOpenAi;
  if (id == "anthropic") return ChatProvider::kAnthropic;
  if (id == "gemini") return ChatProvider::kGemini;
  if (id == "perplexity") return ChatProvider::kPerplexity;
  return std::nullopt;
}

std::string gemini_api_model(const std::string& model) { return mapped(kGeminiModels, model); }
std::string perplexity_api_model(const std::string& model) { return mapped(kPerplexityModels, model); }

std::string unreachable_message(const std::string& cause) { return "Could not reach provider API: " + cause; }
std::string chat_status_message(long status, const std::string& text) {
  return "Provider chat request failed with status " + http::status_with_reason(status) + ": " + text;
}
std::string parse_message(const std::string& cause) { return "Could not parse provider response: " + cause; }
std::string gemini_validation_url_message(const std::string& cause) {
  return "Could not build Gemini validation URL: " + cause;
}
std::string validation_status_message(std::string_view provider, long status) {
  return std::string(provider) + " validation failed with status: " + http::status_with_reason(status);
}

std::string shortened_reply_text(std::string_view text, std::string_view key) {
  // The order matters: cutting relies on valid UTF-8, and masking has to come before the cut, or a
  // key lying across the limit would leave its first part unmasked.
  std::string clean = sanitize_utf8(text);
  // find matches an empty key at any position, so without this test the loop would insert masks
  // without end.
  if (!key.empty()) {
    // Continues after the three asterisks just written, so a key that itself consists of asterisks
    // cannot match its own mask again.
    for (size_t at = clean.find(key); at != std::string::npos; at = clean.find(key, at + 3))
      clean.replace(at, key.size(), "***");
  }
  return cut_utf8(std::move(clean), kMaxReplyTextBytes);
}

Result<http::Request> chat_request(ChatProvider provider, const std::optional<std::string>& model,
                                   const std::string& key, Json body) {
  std::string path;
  switch (provider) {
    case ChatProvider::kOpenAi: path = "/v1/responses"; break;
    case ChatProvider::kAnthropic: path = "/v1/messages"; break;
    case ChatProvider::kGemini:
      // Comes before the key is looked at, so a missing model is the error reported even when the
      // key is bad too.
      if (!model) return fail(std::string(kGeminiModelRequired));
      path = "/v1beta/models/" + encode_segment(gemini_api_model(*model)) + ":generateContent";
      break;
    case ChatProvider::kPerplexity:
      path = "/v1/sonar";
      // With no model or an empty one, the body goes out as it came, whatever its type.
      if (model && !model->empty()) {
        if (body.is_null()) body = Json::object();
        if (!body.is_object()) return fail("Could not build Perplexity request body.");
        // Overwrites a model already in the body: "Sonar Pro" turns {"model": "sonar"} into
        // {"model": "sonar-pro"}.
        body["model"] = perplexity_api_model(*model);
      }
      break;
  }
  TAVORIN_TRY(http::Request request, request_for(provider, key, path, Purpose::kChat));
  request.method = "POST";
  request.body = dump_json(body);
  return request;
}

Result<http::Request> openai_embeddings_request(const std::string& key, const Json& body) {
  // Uses the chat purpose, so embeddings share the ten-minute limit and the unreachable wording.
  TAVORIN_TRY(http::Request request, request_for(ChatProvider::kOpenAi, key, "/v1/embeddings", Purpose::kChat));
  request.method = "POST";
  request.body = dump_json(body);
  return request;
}

std::string embeddings_status_message(long status) {
  return "OpenAI embeddings request failed (" + http::status_with_reason(status) + ")";
}

Result<http::Request> validation_request(ChatProvider provider, const std::string& key) {
  switch (provider) {
    case ChatProvider::kOpenAi:
    case ChatProvider::kAnthropic: return request_for(provider, key, "/v1/models", Purpose::kValidation);
    case ChatProvider::kGemini: return request_for(provider, key, "/v1beta/models", Purpose::kValidation);
    case ChatProvider::kPerplexity: {
      // This check is a minimal chat and not a GET, so a good key produces one token of output.
      TAVORIN_TRY(http::Request request, request_for(provider, key, "/v1/sonar", Purpose::kValidation));
      request.method = "POST";
      request.body = dump_json(Json{{"model", "sonar-pro"},
                                    {"messages", Json::array({Json{{"role", "user"}, {"content", "ping"}}})},
                                    {"max_tokens", 1},
                                    {"stream", false}});
      return request;
    }
  }
  return fail(std::string(kUnsupportedProvider));
}

}  // namespace tavorin::lib::providers
