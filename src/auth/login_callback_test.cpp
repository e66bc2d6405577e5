/*
 * Runs both callback parsers over tables of input and expected result, through one shared checker.
 * The first table fixes how a query is split and decoded, the second which addresses are accepted
 * before their query reaches that same decoding.
 */
#include "auth/login_callback.h"

#include <gtest/gtest.h>

namespace tavorin::auth {
namespace {

struct Case {
  std::string input;
  std::optional<LoginCallback> expected;  // nullopt: InvalidCallback
};

// The parser comes in as a function pointer, so both tables share the loop. A row that should
// parse but fails ends the whole table, because its result could not be dereferenced; other
// mismatches are reported and the loop goes on.
void expect_cases(const std::vector<Case>& cases, AuthResult<LoginCallback> (*parse)(std::string_view)) {
  for (const auto& c : cases) {
    auto result = parse(c.input);
    if (c.expected) {
      ASSERT_TRUE(result.ok()) << c.input << ": " << result.error().debug_form();
      EXPECT_EQ(*result, *c.expected) << c.input;
    } else {
      EXPECT_TRUE(result.failed_with(AuthErrorKind::kInvalidCallback)) << c.input;
    }
  }
}

TEST(LoginCallback, QueryIsReadAsAForm) {
  // Pieces are split at "&" and at their first "=" before decoding, so "code=a=b" gives "a=b" and
  // "%3D" can stand inside a value. In "%zz%4" neither "%" has two hex digits after it, so both
  // stay.
  expect_cases(
      {
          {"code=abc&state=xyz", LoginCallback{"abc", "xyz"}},
          {"state=xyz&code=abc", LoginCallback{"abc", "xyz"}},
          {"code=first&state=s&code=second", LoginCallback{"second", "s"}},
          {"a=1&code=c&b=2&state=s&z", LoginCallback{"c", "s"}},
          {"&&code=c&&state=s&", LoginCallback{"c", "s"}},
          {"code=a+b&state=%41%2f%3D", LoginCallback{"a b", "A/="}},
          {"code=%zz%4&state=s", LoginCallback{"%zz%4", "s"}},
          {"code=%FF&state=s", LoginCallback{"\xEF\xBF\xBD", "s"}},
          {"c%6Fde=c&state=s", LoginCallback{"c", "s"}},  // names are decoded too
          {"code=a=b&state=s", LoginCallback{"a=b", "s"}},
          {"code=&state=s", std::nullopt},
          {"code=c&state=", std::nullopt},
          {"code&state=s", std::nullopt},
          {"Code=c&state=s", std::nullopt},
          {"code=c&STATE=s", std::nullopt},
          {"code=c", std::nullopt},
          {"", std::nullopt},
          {"code=c&state=s&code=", std::nullopt},  // the later, empty code wins
      },
      parse_callback_query);
}

TEST(LoginCallback, OnlyTheLoopbackAndTheLinkAddressesAreCallbacks) {
  const LoginCallback cs{"c", "s"};
  // The parser folds the scheme, so "HTTP" passes, but the link's host is compared as written, so
  // "Callback" fails. Text from "#" on is cut first: "/cb#code=c&state=s" is left without a query.
  // "tavorin:callback" has no "://" and therefore no host to compare.
  expect_cases(
      {
          {"http://127.0.0.1:49152/cb?code=c&state=s", cs},
          {"http://127.0.0.1/cb?code=c&state=s", cs},
          {"http://127.0.0.1:80/cb?code=c&state=s#fragment", cs},
          {"HTTP://127.0.0.1:5/cb?code=c&state=s", cs},
          {"tavorin://callback?code=c&state=s", cs},
          {"tavorin://callback/any/path?code=c&state=s", cs},
          {"tavorin://callback/?state=s&code=c", cs},
          {"http://localhost:49152/cb?code=c&state=s", std::nullopt},
          {"http://127.0.0.2:49152/cb?code=c&state=s", std::nullopt},
          {"https://127.0.0.1:49152/cb?code=c&state=s", std::nullopt},
          {"http://127.0.0.1:49152/cb/?code=c&state=s", std::nullopt},
          {"http://127.0.0.1:49152/CB?code=c&state=s", std::nullopt},
          {"http://127.0.0.1:49152/cb", std::nullopt},
          {"http://127.0.0.1:49152/cb#code=c&state=s", std::nullopt},
          {"tavorin://other?code=c&state=s", std::nullopt},
          {"tavorin://Callback?code=c&state=s", std::nullopt},
          {"tavorin://callback", std::nullopt},
          {"tavorin://callback?code=c", std::nullopt},
          {"tavorin:callback?code=c&state=s", std::nullopt},
          {"not a url", std::nullopt},
          {"", std::nullopt},
      },
      parse_callback_url);
}

}  // namespace
}  // namespace tavorin::auth
