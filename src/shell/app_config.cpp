#include "shell/app_config.h"

#include <utility>

namespace tavorin::shell {
namespace {

// https origins the page may reach itself: the maker's account API and website,
// the cloud AI providers, model files and the Ollama vendor's site.
constexpr const char* kConnectOrigins[] = {
    "https://api.tavorin.app",
    "https://tavorin.app",
    "https://api.openai.com",
    "https://api.anthropic.com",
    "https://generativelanguage.googleapis.com",
    "https://api.perplexity.ai",
    "https://api.tavily.com",
    "https://huggingface.co",
    "https://ollama.com",
};

constexpr const char* kLoopbackSources[] = {
    "http://127.0.0.1:*", "http://localhost:*", "http://[::1]:*",
    "ws://127.0.0.1:*",   "ws://localhost:*",   "ws://[::1]:*",
};

}  // namespace

std::string content_security_policy(const std::vector<std::string>& script_hashes) {
  std::string script_src = "'self'";
  for (const auto& hash : script_hashes) script_src += " " + hash;
  std::string connect_src = "'self'";
  for (const char* origin : kConnectOrigins) connect_src += std::string(" ") + origin;
  for (const char* source : kLoopbackSources) connect_src += std::string(" ") + source;
  const std::pair<const char*, std::string> directives[] = {
      {"default-src", "'self'"},
      {"script-src", script_src},
      {"style-src", "'self' 'unsafe-inline'"},
      {"img-src", "'self' data: blob: https:"},
      {"font-src", "'self' data:"},
      {"connect-src", connect_src},
      {"media-src", "'self' blob: data:"},
      // The article reader's frame shows the publisher's page when it has no copy of it.
      {"frame-src", "'self' http: https:"},
      {"object-src", "'none'"},
      {"frame-ancestors", "'none'"},
      {"base-uri", "'self'"},
      {"form-action", "'self'"},
  };
  std::string policy;
  for (const auto& [name, sources] : directives) {
    if (!policy.empty()) policy += "; ";
    policy += std::string(name) + " " + sources;
  }
  return policy;
}

}  // namespace tavorin::shell
