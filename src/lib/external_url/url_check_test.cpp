/*
 * Checks validate_http_url from two sides: a hand-written table fixes which texts pass, the exact
 * refusal sentence and what reaches standard error, and a second test compares the normalised text
 * with what Node gives for the same inputs. One Node process handles the whole list and its output
 * lines are paired with the inputs by position. Where node cannot be run the second test fails; it
 * does not skip.
 */
#include "lib/external_url/url_check.h"

#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/json.h"

namespace tavorin::lib {
namespace {

TEST(ValidateHttpUrl, AcceptsAndRefuses) {
  struct Case {
    const char* text;
    bool ok;
    const char* answer;  // the URL, or the sentence
    // True only where a scheme was read and refused; a relative reference and a missing host are
    // refused without a line.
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
    // The whole of standard error is compared, so an accepted URL must write nothing at all.
    EXPECT_EQ(err, c.audit_line ? std::string("[security] blocked non-http(s) external URL: ") + c.text + "\n" : "")
        << c.text;
  }
}

// The normalised text is what the URL standard's parser writes, as Node's URL
// class implements it, for the forms addresses take in feeds and pages.
TEST(ValidateHttpUrl, NormalisesAsTheUrlStandardDoes) {
  // Each entry must be one Node accepts: `new URL` throws on a refused text, which ends the script
  // with a failing status before anything is compared.
  const std::vector<std::string> inputs = {
      "HTTP://EXAMPLE.COM:80/a/../b/./c",
      "https://example.com:443/",
      "https://News.Example.COM/Path/Kept",
      "https://ex.com/a b?q=a b#f g",
      "https://ex.com/\xc3\xa9t\xc3\xa9?x=\xc3\xa9",
      "https://ex.com",
      "https://ex.com/%7e%41?%zz",
      "https://ex.com:8443/x?y#z",
      "http://[::1]:80/",
      "https://0x7f.1/",
      "https://ex.com/a\\b\\c?d\\e",
      "https://ex.com/<>\"`{}?'<>#`<>",
      "https://b\xc3\xbc"
      "cher.example/",
      "https://ex.com/a/./../",
      "  https://ex.com/trimmed \t",
      "https://ex.com/li\nne\tbreaks",
      "https:ex.com/no-slashes",
      "https:///three-slashes",
      "https://user:pw@ex.com/",
  };
  Json list = Json::array();
  for (const auto& input : inputs) list.push_back(input);
  ChildOptions options;
  options.time_limit = std::chrono::seconds(30);
  // JSON carries quotes, tabs and line breaks through a single argument, and JSON.stringify keeps
  // each answer on one line. With `-e`, process.argv[1] is the first argument after the script.
  ChildOutput node = run_child({"node", "-e",
                                "for (const t of JSON.parse(process.argv[1])) "
                                "console.log(JSON.stringify(new URL(t).href))",
                                dump_json(list)},
                               options);
  ASSERT_TRUE(node.started && node.exit_status == 0) << "node is needed for this test";
  std::vector<std::string> expected;
  size_t start = 0;
  for (size_t end; (end = node.stdout_text.find('\n', start)) != std::string::npos; start = end + 1)
    expected.push_back(Json::parse(node.stdout_text.substr(start, end - start)).get<std::string>());
  // Equal counts are needed before expected[i] is indexed below.
  ASSERT_EQ(expected.size(), inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    auto got = validate_http_url(inputs[i], "feed URL");
    EXPECT_EQ(got.ok() ? got.value() : got.error(), expected[i]) << inputs[i];
  }
}

}  // namespace
}  // namespace tavorin::lib
