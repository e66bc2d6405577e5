/*
 * Compares complete sign-in addresses for the three modes, with and without a redirect, and checks
 * the encoder byte by byte. Whole strings are compared because the order of the query pairs is
 * part of what is promised.
 */
#include "auth/sign_in_url.h"

#include <gtest/gtest.h>

namespace tavorin::auth {
namespace {

TEST(SignInUrl, EachModeOpensItsPageWithThePairsInOrder) {
  auto client = AccountClient::create({"https://id.example.com/base", "https://api.example.com/v1/", ""});
  ASSERT_TRUE(client.ok());
  struct Case {
    SignInMode mode;
    std::optional<std::string> redirect;
    std::string url;
  };
  // The challenge and state passed below use only bytes the encoder keeps, so they appear here
  // unchanged; the redirect addresses show the escaping.
  const std::string pairs = "?desktop=true&code_challenge=ch-_A&code_challenge_method=S256&state=st_-9";
  const std::vector<Case> cases = {
      {SignInMode::kLogin, std::nullopt, "https://id.example.com/base/login" + pairs},
      {SignInMode::kSignup, "http://127.0.0.1:5/cb",
       "https://id.example.com/base/signup" + pairs + "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2Fcb"},
      {SignInMode::kGoogleLogin, "http://127.0.0.1:49152/cb",
       "https://id.example.com/base/auth/login/google" + pairs +
           "&redirect_uri=http%3A%2F%2F127.0.0.1%3A49152%2Fcb&next=%2Fdashboard"},
      {SignInMode::kGoogleLogin, std::nullopt,
       "https://id.example.com/base/auth/login/google" + pairs + "&next=%2Fdashboard"},
  };
  for (const auto& c : cases) {
    auto url = build_sign_in_url(*client, c.mode, "ch-_A", "st_-9", c.redirect);
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(*url, c.url);
  }
}

TEST(SignInUrl, FormEncodingKeepsOnlyItsSafeBytes) {
  EXPECT_EQ(form_encode("aZ09*-._"), "aZ09*-._");
  EXPECT_EQ(form_encode("a b+c/d?e&f=g~h"), "a+b%2Bc%2Fd%3Fe%26f%3Dg%7Eh");
  // One character, but two UTF-8 bytes, and each byte is escaped by itself.
  EXPECT_EQ(form_encode("\u00e9"), "%C3%A9");
}

}  // namespace
}  // namespace tavorin::auth
