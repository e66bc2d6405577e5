#include "lib/external_url/url_check.h"

#include <gtest/gtest.h>

namespace tavorin::lib {
namespace {

TEST(ValidateHttpUrl, AcceptsAndRefuses) {
  struct Case {
    const char* text;
    bool ok;
    const char* answer;  // the URL, or the sentence
    bool audit_line;
  } cases[] = {
      {"https://a.test/p?x=1&y=a%20b", true, "https://a.test/p?x=1&y=a%20b", false},
      {"HTTPS://example.com/", true, "https://example.com/", false},
      {"http://127.0.0.1:8080/x", true, "http://127.0.0.1:8080/x", false},
      {"mailto:a@b.test", false, "Only http and https URLs are supported.", true},
      {"file:///etc/passwd", false, "Only http and https URLs are supported.", true},
      {"javascript:alert(1)", false, "Only http and https URLs are supported.", true},
      {"example.com", false, "Could not parse external URL: relative URL without a base", false},
      {"/relative/path", false, "Could not parse external URL: relative URL without a base", false},
      {"https://", false, "URL host is required.", false},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    auto result = validate_http_url(c.text, "external URL");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.ok(), c.ok) << c.text;
    EXPECT_EQ(result.ok() ? result.value() : result.error(), c.answer) << c.text;
    EXPECT_EQ(err, c.audit_line ? std::string("[security] blocked non-http(s) external URL: ") + c.text + "\n" : "")
        << c.text;
  }
}

}  // namespace
}  // namespace tavorin::lib
