#include "ollama/endpoint_guard.h"

#include <gtest/gtest.h>

namespace tavorin::ollama {
namespace {

struct Accepted {
  const char* input;
  const char* normalised;
};

TEST(OllamaEndpointGuard, AcceptsLoopbackBasesAndKeepsTheirText) {
  const Accepted cases[] = {
      {"", "http://127.0.0.1:11434"},
      {"  \t ", "http://127.0.0.1:11434"},
      {"http://localhost:11434///", "http://localhost:11434"},
      {" http://127.0.0.1:11434/ ", "http://127.0.0.1:11434"},
      {"\xC2\xA0http://127.0.0.1:8080\xE3\x80\x80", "http://127.0.0.1:8080"},
      {"http://[::1]:11434", "http://[::1]:11434"},
      {"HTTP://LOCALHOST:11434", "HTTP://LOCALHOST:11434"},
      {"http://127.0.0.1:11434/prefix", "http://127.0.0.1:11434/prefix"},
  };
  for (const auto& c : cases) {
    auto base = normalize_ollama_base_url(c.input);
    ASSERT_TRUE(base.ok()) << c.input << ": " << base.error();
    EXPECT_EQ(base->text(), c.normalised) << c.input;
  }
}

struct Refused {
  const char* input;
  std::string sentence;  // exact, or the prefix when `prefix_only`
  bool prefix_only = false;
};

TEST(OllamaEndpointGuard, RefusesEverythingThatIsNotLoopbackHttp) {
  const std::string not_local(kBaseUrlNotLocal), not_http(kBaseUrlNotHttp);
  const Refused cases[] = {
      {"localhost:11434", not_http},
      {"127.0.0.1:11434", std::string(kInvalidBaseUrlPrefix), true},
      {"https://127.0.0.1:11434", not_http},
      {"file:///etc/passwd", not_http},
      {"http://192.168.1.5:11434", not_local},
      {"http://", std::string(kInvalidBaseUrlPrefix), true},  // "http:" once the slashes are trimmed
      {"http://:11434", std::string(kBaseUrlNoHost)},
      {"http://@", std::string(kBaseUrlNoHost)},
      // Tricks that read as loopback to a careless check but send elsewhere.
      {"http://127.0.0.1\\@evil.example", not_local},
      {"http://127.0.0.1:11434@evil.example/", not_local},
      {"http://127.0.0.1%2f@evil.example", not_local},
      {"http://127.0.0.1.evil.example", not_local},
      {"http://localhost.evil.example:11434", not_local},
      {"http://127.0.0.1%00.evil.example", std::string(kInvalidBaseUrlPrefix), true},
      {"http://127.0.0.1 .evil.example", std::string(kInvalidBaseUrlPrefix), true},
  };
  for (const auto& c : cases) {
    auto base = normalize_ollama_base_url(c.input);
    ASSERT_FALSE(base.ok()) << c.input;
    if (c.prefix_only)
      EXPECT_EQ(base.error().rfind(c.sentence, 0), 0u) << c.input << ": " << base.error();
    else
      EXPECT_EQ(base.error(), c.sentence) << c.input;
  }
}

TEST(OllamaEndpointGuard, RequestUrlAppendsThePathToTheParsedBase) {
  auto base = normalize_ollama_base_url("http://127.0.0.1:11434/prefix/");
  ASSERT_TRUE(base.ok());
  http::Url url = base->request_url("/api/tags");
  EXPECT_EQ(url.text(), "http://127.0.0.1:11434/prefix/api/tags");
}

TEST(OllamaApiPath, AllowsOnlyPlainPathsBelowApi) {
  const Accepted accepted[] = {
      {" /api/embed ", "/api/embed"}, {"/api/tags", "/api/tags"}, {"/api/show_x-1/y", "/api/show_x-1/y"}};
  for (const auto& c : accepted) {
    auto path = check_ollama_api_path(c.input);
    ASSERT_TRUE(path.ok()) << c.input;
    EXPECT_EQ(*path, c.normalised);
  }
  const Refused refused[] = {
      {"api/tags", std::string(kApiPathPrefixRequired)},     {"/apix/tags", std::string(kApiPathPrefixRequired)},
      {"/API/tags", std::string(kApiPathPrefixRequired)},    {"/api/../x", std::string(kApiPathNotAllowed)},
      {"/api/%2e%2e/x", std::string(kApiPathNotAllowed)},    {"/api/tags?x=1", std::string(kApiPathNotAllowed)},
      {"/api/tags#x", std::string(kApiPathNotAllowed)},      {"/api/a\\b", std::string(kApiPathNotAllowed)},
      {"/api/a\tb", std::string(kApiPathNotAllowed)},        {"/api/a.b", std::string(kApiPathNotAllowed)},
      {"/api/caf\xC3\xA9", std::string(kApiPathNotAllowed)},
  };
  for (const auto& c : refused) {
    auto path = check_ollama_api_path(c.input);
    ASSERT_FALSE(path.ok()) << c.input;
    EXPECT_EQ(path.error(), c.sentence) << c.input;
  }
}

}  // namespace
}  // namespace tavorin::ollama
