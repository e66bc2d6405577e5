#include "ollama/ollama_commands.h"

#include "common/unicode_space.h"
#include "ollama/endpoint_guard.h"
#include "ollama/ollama_http.h"

namespace tavorin::ollama {
namespace {

Json chunk_event(const std::string& line) { return Json{{"type", "chunk"}, {"line", line}}; }
Json complete_event() { return Json{{"type", "complete"}}; }
Json error_event(const std::string& message) { return Json{{"type", "error"}, {"message", message}}; }

struct RequestArgs {
  std::string base_url, path, method;
  std::optional<Json> body;
};

Result<RequestArgs> parse_request_args(const CommandCall& call) {
  Args args(call);
  RequestArgs out;
  TAVORIN_TRY(out.base_url, args.required_string("baseUrl"));
  TAVORIN_TRY(out.path, args.required_string("path"));
  TAVORIN_TRY(out.method, args.required_string("method"));
  if (call.args.is_object()) {
    auto it = call.args.find("body");
    if (it != call.args.end() && !it->is_null()) out.body = *it;
  }
  return out;
}

struct StreamArgs {
  std::string base_url;
  Json body;
  Channel on_event;
};

Result<StreamArgs> parse_stream_args(const CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(std::string base_url, args.required_string("baseUrl"));
  TAVORIN_TRY(Json body, args.required_value("body"));
  TAVORIN_TRY(Channel channel, args.required_channel("onEvent"));
  return StreamArgs{std::move(base_url), std::move(body), std::move(channel)};
}

std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool is_success(long status) { return status >= 200 && status <= 299; }

}  // namespace

std::string unreachable_message(const std::string& base, const std::string& cause) {
  return "Could not reach Ollama at " + base + ": " + cause;
}
std::string model_list_status_message(long status) {
  return "Could not load Ollama models (HTTP " + status_with_reason(status) + "). Make sure Ollama is running locally.";
}
std::string model_list_parse_message(const std::string& cause) { return "Could not parse Ollama model list: " + cause; }
std::string request_status_message(long status) {
  return "Ollama request failed (HTTP " + status_with_reason(status) + ").";
}
std::string response_parse_message(const std::string& cause) { return "Could not parse Ollama response: " + cause; }
std::string stream_status_message(long status) {
  return "Ollama did not return a response (HTTP " + status_with_reason(status) + ").";
}
std::string reply_too_large_message() {
  static_assert(kMaxReplyBytes == uint64_t{64} << 20, "the sentence names the cap");
  return "Ollama's reply is larger than 64 MiB, so it was not read.";
}
std::string stream_read_message(const std::string& cause) { return "Could not read Ollama stream: " + cause; }

Json model_entries(const Json& reply) {
  Json entries = Json::array();
  if (!reply.is_object()) return entries;
  auto models = reply.find("models");
  if (models == reply.end() || !models->is_array()) return entries;
  for (const auto& model : *models) {
    if (!model.is_object()) continue;
    auto name = model.find("name");
    if (name == model.end() || !name->is_string()) continue;
    std::string trimmed = std::string(trim_unicode_space(name->get<std::string>()));
    if (trimmed.empty()) continue;
    Json entry = Json::object();
    entry["name"] = trimmed;
    auto size = model.find("size");
    // Only a whole, non-negative number is a size: -1, 1.5 and 1e3 are not.
    if (size != model.end() && size->is_number_unsigned())
      entry["size"] = size->get<uint64_t>();
    else if (size != model.end() && size->is_number_integer() && size->get<int64_t>() >= 0)
      entry["size"] = size->get<int64_t>();
    else
      entry["size"] = nullptr;
    auto modified = model.find("modified_at");
    entry["modifiedAt"] = modified != model.end() && modified->is_string() ? *modified : Json(nullptr);
    entries.push_back(std::move(entry));
  }
  return entries;
}

Result<Json> list_ollama_models(CommandCall& call) {
  TAVORIN_TRY(std::string base_url, Args(call).required_string("baseUrl"));
  TAVORIN_TRY(OllamaBase base, normalize_ollama_base_url(base_url));
  TAVORIN_TRY(OllamaClient client, build_ollama_client(kOneShotLimits));
  auto reply = client.send(base, "/api/tags", "GET", std::nullopt);
  if (!reply) return fail(unreachable_message(base.text(), reply.error()));
  if (!is_success(reply->status)) return fail(model_list_status_message(reply->status));
  if (reply->too_large) return fail(reply_too_large_message());
  auto parsed = parse_json(reply->body);
  if (!parsed) return fail(model_list_parse_message(parsed.error()));
  return model_entries(*parsed);
}

Result<Json> request_ollama_json(CommandCall& call) {
  TAVORIN_TRY(RequestArgs args, parse_request_args(call));
  TAVORIN_TRY(OllamaBase base, normalize_ollama_base_url(args.base_url));
  TAVORIN_TRY(std::string path, check_ollama_api_path(args.path));
  std::string method = upper_ascii(std::string(trim_unicode_space(args.method)));
  if (method != "GET" && method != "POST") return fail(std::string(kMethodNotAllowed));
  TAVORIN_TRY(OllamaClient client, build_ollama_client(kOneShotLimits));
  std::optional<std::string> body;
  if (args.body) body = dump_json(*args.body);
  auto reply = client.send(base, path, method, body);
  if (!reply) return fail(unreachable_message(base.text(), reply.error()));
  if (!is_success(reply->status)) return fail(request_status_message(reply->status));
  if (reply->too_large) return fail(reply_too_large_message());
  auto parsed = parse_json(reply->body);
  if (!parsed) return fail(response_parse_message(parsed.error()));
  return parsed;
}

Result<Json> stream_ollama_chat(CommandCall& call) {
  TAVORIN_TRY(StreamArgs args, parse_stream_args(call));
  TAVORIN_TRY(OllamaBase base, normalize_ollama_base_url(args.base_url));
  TAVORIN_TRY(OllamaClient client, build_ollama_client(kStreamLimits));

  LineSplitter splitter;
  Channel& channel = args.on_event;
  auto send_line = [&channel](const std::string& line) { return channel.send(chunk_event(line)); };
  StreamOutcome outcome = client.stream(base, "/api/chat", dump_json(args.body),
                                        [&](std::string_view piece) { return splitter.feed(piece, send_line); });

  using Kind = StreamOutcome::Kind;
  switch (outcome.kind) {
    case Kind::kUnreachable: return fail(unreachable_message(base.text(), outcome.error));
    case Kind::kBadStatus: {
      std::string message = stream_status_message(outcome.status);
      channel.send(error_event(message));
      return fail(message);
    }
    case Kind::kReadFailed: {
      std::string message = stream_read_message(outcome.error);
      channel.send(error_event(message));
      return fail(message);
    }
    case Kind::kStopped:
      if (splitter.too_long()) {
        std::string message = stream_read_message(http::line_too_long_cause(splitter.max_line_bytes()));
        channel.send(error_event(message));
        return fail(message);
      }
      return Json(nullptr);
    case Kind::kFinished: break;
  }
  std::string rest = splitter.take_rest();
  if (!rest.empty() && !channel.send(chunk_event(rest))) return Json(nullptr);
  channel.send(complete_event());
  return Json(nullptr);
}

}  // namespace tavorin::ollama
