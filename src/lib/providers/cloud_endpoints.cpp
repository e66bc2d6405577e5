/*
 * Turns a cloud service and a path into an HTTP request that callers complete and send. base_url
 * picks the environment setting or the built-in public address; service_request parses it, checks
 * the scheme, joins the paths and sets the limits. The environment is read on each call, so a
 * changed setting applies from the next request.
 */
#include "lib/providers/cloud_endpoints.h"

#include <cstdlib>

namespace tavorin::lib::providers {
namespace {

// A provider that has not answered within this time will not; a whole answer
// may take minutes (long reasoning, deep research), so the total is generous.
constexpr std::chrono::milliseconds kConnectLimit{15000};

const char* public_base_url(CloudService service) {
  switch (service) {
    case CloudService::kOpenAi: return "https://api.openai.com";
    case CloudService::kAnthropic: return "https://api.anthropic.com";
    case CloudService::kGemini: return "https://generativelanguage.googleapis.com";
    case CloudService::kPerplexity: return "https://api.perplexity.ai";
    case CloudService::kTavily: return "https://api.tavily.com";
  }
  return "";
}

bool is_loopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

}  // namespace

const char* base_url_variable(CloudService service) {
  switch (service) {
    case CloudService::kOpenAi: return "TAVORIN_OPENAI_BASE_URL";
    case CloudService::kAnthropic: return "TAVORIN_ANTHROPIC_BASE_URL";
    case CloudService::kGemini: return "TAVORIN_GEMINI_BASE_URL";
    case CloudService::kPerplexity: return "TAVORIN_PERPLEXITY_BASE_URL";
    case CloudService::kTavily: return "TAVORIN_TAVILY_BASE_URL";
  }
  return "";
}

std::string base_url(CloudService service) {
  const char* configured = std::getenv(base_url_variable(service));
  // A variable set to an empty string counts as unset.
  return configured && *configured ? std::string(configured) : std::string(public_base_url(service));
}

Result<http::Request> service_request(CloudService service, std::string_view path,
                                      std::chrono::milliseconds total_limit) {
  TAVORIN_TRY(http::Url base, http::Url::parse(base_url(service)));
  const std::string scheme = base.scheme();
  const bool loopback = is_loopback(base.host());
  if (scheme != "https" && !(scheme == "http" && loopback)) return fail("the address must use HTTPS");
  // Trailing slashes are dropped so that a base path "/api/" and "/v1/x" join as "/api/v1/x".
  std::string prefix = base.path();
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  http::Request request;
  TAVORIN_TRY(request.url, base.with_path(prefix + std::string(path)));
  request.schemes = scheme;
  request.direct = loopback;
  request.max_redirects = 0;
  request.limits.connect = kConnectLimit;
  // Callers that want a silence limit set it on the returned request.
  request.limits.silence = std::chrono::milliseconds(0);
  request.limits.total = total_limit;
  return request;
}

bool fits_in_header(std::string_view value) {
  // The explicit length keeps the NUL in the set; measured from the literal, the view would end
  // before it.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace tavorin::lib::providers
