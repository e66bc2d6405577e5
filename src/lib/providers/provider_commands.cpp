/*
 * Each command runs the same path: arguments are read from the call, a request for the named
 * provider is built, a client sends it, and the outcome becomes either JSON or one error sentence.
 * Building comes before sending, so a bad argument, provider or key ends the call with no traffic.
 * The key is kept until the end because the texts of failures are masked with it.
 */
#include "lib/providers/provider_commands.h"

#include "common/http_client.h"
#include "lib/providers/provider_requests.h"

namespace tavorin::lib::providers {
namespace {

struct ChatArgs {
  std::string provider;
  std::optional<std::string> model;
  std::string api_key;
  Json body;
};

Result<ChatArgs> parse_chat_args(const CommandCall& call) {
  Args args(call);
  ChatArgs out;
  // The first argument that fails ends the parse, so this order decides which one an error names.
  TAVORIN_TRY(out.provider, args.required_string("provider"));
  TAVORIN_TRY(out.model, args.optional_string("model"));
  TAVORIN_TRY(out.api_key, args.required_string("apiKey"));
  TAVORIN_TRY(out.body, args.required_value("body"));
  return out;
}

struct ValidationArgs {
  std::string provider;
  std::string api_key;
};

Result<ValidationArgs> parse_validation_args(const CommandCall& call) {
  Args args(call);
  ValidationArgs out;
  TAVORIN_TRY(out.provider, args.required_string("provider"));
  TAVORIN_TRY(out.api_key, args.required_string("apiKey"));
  return out;
}

// The client's cause with the key masked, should a peer or proxy have put it
// into an error text.
std::string masked_cause(const http::Outcome& got, const std::string& key) {
  // The cause also gets the same UTF-8 repair and 2000-byte cap as a reply body.
  return shortened_reply_text(got.cause, key);
}

}  // namespace

Result<Json> request_provider_chat_completion(CommandCall& call) {
  TAVORIN_TRY(ChatArgs args, parse_chat_args(call));
  auto provider = chat_provider(args.provider);
  if (!provider) return fail(std::string(kUnsupportedProvider));
  // Just the body is moved out; args.api_key must stay intact because the error paths below mask
  // with it.
  TAVORIN_TRY(http::Request request, chat_request(*provider, args.model, args.api_key, std::move(args.body)));
  http::Client client;
  http::Outcome got = client.send(request);
  if (!got.completed()) return fail(unreachable_message(masked_cause(got, args.api_key)));
  if (!http::is_success(got.status))
    return fail(chat_status_message(got.status, shortened_reply_text(got.body, args.api_key)));
  auto parsed = parse_json(got.body);
  if (!parsed) return fail(parse_message(parsed.error()));
  return parsed;
}

Result<Json> request_openai_embeddings(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(std::string api_key, args.required_string("apiKey"));
  TAVORIN_TRY(Json body, args.required_value("body"));
  TAVORIN_TRY(http::Request request, openai_embeddings_request(api_key, body));
  http::Client client;
  http::Outcome got = client.send(request);
  if (!got.completed()) return fail(unreachable_message(masked_cause(got, api_key)));
  // The reply text is left out here, so there is nothing to mask.
  if (!http::is_success(got.status)) return fail(embeddings_status_message(got.status));
  try {
    return Json::parse(got.body);
  } catch (const Json::exception& e) {
    return fail(parse_message(e.what()));
  }
}

Result<Json> validate_provider_api_key(CommandCall& call) {
  TAVORIN_TRY(ValidationArgs args, parse_validation_args(call));
  auto provider = chat_provider(args.provider);
  if (!provider) return fail(std::string(kUnsupportedProvider));
  TAVORIN_TRY(http::Request request, validation_request(*provider, args.api_key));
  // The answer is the status alone; a large model list need not be kept.
  request.max_body_bytes = 0;
  http::Client client;
  // Returning false stops the transfer at the first piece of body. A good answer can therefore end
  // as an incomplete outcome, which is why the test below looks at the status and not at
  // completed().
  http::Outcome got = client.stream(request, [](std::string_view) { return false; });
  // Once a status has arrived it is the answer, however the body then ended.
  if (got.status >= 200 && got.kind != http::Outcome::Kind::kInvalid) {
    if (http::is_success(got.status)) return Json{{"isValid", true}};
    // A 429 says nothing about the key and stays an error. A 400 means a refused key for Gemini
    // alone: the same status from OpenAI ends as "openai validation failed with status: 400 Bad
    // Request".
    if (got.status == 401 || got.status == 403 || (*provider == ChatProvider::kGemini && got.status == 400))
      return Json{{"isValid", false}};
    return fail(validation_status_message(args.provider, got.status));
  }
  return fail(unreachable_message(masked_cause(got, args.api_key)));
}

}  // namespace tavorin::lib::providers
