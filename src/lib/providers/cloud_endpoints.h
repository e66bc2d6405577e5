// Where the cloud AI and search services are reached, and the base request
// every call to them starts from.
//
// Each service's base address is a setting read from the environment when a
// call starts (TAVORIN_OPENAI_BASE_URL, TAVORIN_ANTHROPIC_BASE_URL,
// TAVORIN_GEMINI_BASE_URL, TAVORIN_PERPLEXITY_BASE_URL, TAVORIN_TAVILY_BASE_URL),
// never from the page: an address the page could set would let any script send
// the user's keys anywhere. Without a setting the public HTTPS host is used.
//
// Requests speak HTTPS with verified certificates and follow no redirects.
// Plain HTTP is accepted only for a loopback address (the tests' fake peers),
// and loopback requests never go through a proxy.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/http_client.h"
#include "common/result.h"

namespace tavorin::lib::providers {

enum class CloudService { kOpenAi, kAnthropic, kGemini, kPerplexity, kTavily };

// The environment variable that holds the service's base address.
const char* base_url_variable(CloudService service);
// The setting's value, or the public address ("https://api.openai.com").
std::string base_url(CloudService service);

// A request to the service's base address followed by `path` (a base with a path
// of its own keeps it in front). Failures are the cause alone: the URL parser's
// text, or "the address must use HTTPS".
Result<http::Request> service_request(CloudService service, std::string_view path,
                                      std::chrono::milliseconds total_limit);

// Whether a key may travel in a header: no CR, LF or NUL.
bool fits_in_header(std::string_view value);

}  // namespace tavorin::lib::providers
