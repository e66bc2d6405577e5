// Web search through Tavily with the user's own key: a search answered as a
// numbered text of the results, ready for a prompt, and a key check. The key
// travels only in the request's Authorization header built here. Both run as
// tasks (they block on the network).
#pragma once

#include <string>
#include <string_view>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib::providers {

// "Could not build Tavily authorization header: {e}"
std::string tavily_header_message(const std::string& cause);
// "Could not reach Tavily API: {e}"
std::string tavily_unreachable_message(const std::string& cause);
// "Tavily search failed with status: {status}"
std::string tavily_search_status_message(long status);
// "Could not read Tavily response: {e}"
std::string tavily_read_message(const std::string& cause);
// "Tavily validation failed with status: {status}"
std::string tavily_validation_status_message(long status);

// The numbered text of a reply's `results`: per element "[n] title" ("Untitled"
// without a text title), "URL: url" when there is one, the content when there
// is some, then an empty line; the whole trimmed. Every element takes a number.
std::string tavily_context_block(const Json& reply);

// Args {apiKey, query}. Posts {query, max_results 5, search_depth "basic"} with
// the trimmed key as a bearer token and answers {contextBlock}. Errors: the
// header, unreachable, search status and read sentences above. Task.
Result<Json> tavily_search(CommandCall& call);

// Args {apiKey}. Posts a one-result search for "ping" and answers {isValid}:
// true for 2xx, false for 401 and 403; the body is not read. Errors: the header
// and unreachable sentences, and the validation status sentence. Task.
Result<Json> validate_tavily_api_key(CommandCall& call);

}  // namespace tavorin::lib::providers
