/*
 * Runs the two Tavily commands, a web search and a key check, over one shared request builder that
 * trims the key, rejects control characters and sets the bearer header. The search needs the whole
 * reply: status first, then JSON, then the numbered text block. The key check judges by status
 * alone and gives up on the body. Failures from either come back as the sentence functions below.
 */
#include "lib/providers/tavily_commands.h"

#include <vector>

#include "common/http_client.h"
#include "lib/providers/cloud_endpoints.h"
#include "lib/providers/provider_requests.h"

namespace tavorin::lib::providers {
namespace {

constexpr std::chrono::milliseconds kSearchLimit{60000};

// Blank or empty text returns early, so the second lookup is certain to find a character. For "
// ab " start is 2 and end is 3, which gives a length of 2.
std::string trim_white(std::string_view text) {
  constexpr std::string_view kWhite = " \t\r\n\f\v";
  size_t start = text.find_first_not_of(kWhite);
  if (start == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(kWhite);
  return std::string(text.substr(start, end - start + 1));
}

// Missing members, members that are not text and blank text all come back as "", so callers need
// just one emptiness test to drop a line.
std::string text_member(const Json& element, const char* key) {
  if (!element.is_object()) return "";
  auto it = element.find(key);
  return it != element.end() && it->is_string() ? trim_white(it->get<std::string>()) : "";
}

// The search request, or the header sentence for a key that cannot stand in a
// header (any control character but tab).
Result<http::Request> tavily_request(const std::string& api_key, const Json& body) {
  // Trimming comes before the check, so a line feed pasted after the key is dropped, while one
  // inside it is still refused.
  const std::string key = trim_white(api_key);
  // Unsigned, because bytes from 0x80 up would be negative in a signed char and would count as
  // below 0x20.
  for (unsigned char c : key)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return fail(tavily_header_message("the key holds a control character"));
  auto base = service_request(CloudService::kTavily, "/search", kSearchLimit);
  if (!base.ok()) return fail(tavily_unreachable_message(base.error()));
  http::Request request = std::move(base).value();
  request.method = "POST";
  request.headers.emplace_back("Authorization", "Bearer " + key);
  request.body = dump_json(body);
  return request;
}

}  // namespace

std::string tavily_header_message(const std::string& cause) {
  return "Could not build Tavily authorization header: " + cause;
}
std::string tavily_unreachable_message(const std::string& cause) { return "Could not reach Tavily API: " + cause; }
std::string tavily_search_status_message(long status) {
  return "Tavily search failed with status: " + http::status_with_reason(status);
}
std::string tavily_read_message(const std::string& cause) { return "Could not read Tavily response: " + cause; }
std::string tavily_validation_status_message(long status) {
  return "Tavily validation failed with status: " + http::status_with_reason(status);
}

std::string tavily_context_block(const Json& reply) {
  std::vector<std::string> lines;
  if (reply.is_object()) {
    auto results = reply.find("results");
    if (results != reply.end() && results->is_array()) {
      size_t n = 0;
      for (const Json& element : *results) {
        ++n;
        // Decided apart from text_member, whose "" cannot tell a missing title from a blank one.
        // The object and key tests must come before the element["title"] lookup on this const
        // value.
        bool titled = element.is_object() && element.contains("title") && element["title"].is_string();
        lines.push_back("[" + std::to_string(n) + "] " + (titled ? text_member(element, "title") : "Untitled"));
        if (std::string url = text_member(element, "url"); !url.empty()) lines.push_back("URL: " + url);
        if (std::string content = text_member(element, "content"); !content.empty()) lines.push_back(content);
        // The empty entry becomes the blank line between results; the final trim removes the last
        // one. [7, {"title":"B"}] gives "[1] Untitled", "", "[2] B", "" and so "[1]
        // Untitled\n\n[2] B".
        lines.emplace_back();
      }
    }
  }
  std::string block;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) block += '\n';
    block += lines[i];
  }
  return trim_white(block);
}

Result<Json> tavily_search(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(std::string api_key, args.required_string("apiKey"));
  TAVORIN_TRY(std::string query, args.required_string("query"));
  TAVORIN_TRY(http::Request request,
              tavily_request(api_key, Json{{"query", query}, {"max_results", 5}, {"search_depth", "basic"}}));
  http::Client client;
  http::Outcome got = client.send(request);
  // The key is trimmed again here because that is the form that was sent; the padded form would
  // not match an occurrence in the cause.
  if (!got.completed()) return fail(tavily_unreachable_message(shortened_reply_text(got.cause, trim_white(api_key))));
  if (!http::is_success(got.status)) return fail(tavily_search_status_message(got.status));
  auto reply = parse_json(got.body);
  if (!reply) return fail(tavily_read_message(reply.error()));
  return Json{{"contextBlock", tavily_context_block(*reply)}};
}

Result<Json> validate_tavily_api_key(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(std::string api_key, args.required_string("apiKey"));
  TAVORIN_TRY(http::Request request,
              tavily_request(api_key, Json{{"query", "ping"}, {"max_results", 1}, {"search_depth", "basic"}}));
  http::Client client;
  // Returning false at the first piece of body ends the transfer early. The outcome may then not
  // count as completed, so the test below looks at the status instead of completed().
  http::Outcome got = client.stream(request, [](std::string_view) { return false; });
  if (got.status >= 200 && got.kind != http::Outcome::Kind::kInvalid) {
    if (http::is_success(got.status)) return Json{{"isValid", true}};
    // These two statuses are an answer about the key. Others, such as 429 or 500, leave its
    // validity open and are reported as errors.
    if (got.status == 401 || got.status == 403) return Json{{"isValid", false}};
    return fail(tavily_validation_status_message(got.status));
  }
  return fail(tavily_unreachable_message(shortened_reply_text(got.cause, trim_white(api_key))));
}

}  // namespace tavorin::lib::providers
