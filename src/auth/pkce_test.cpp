/*
 * The tests check the size, alphabet and uniqueness of generated values, compare the challenge
 * with an independent computation, and try near misses on the state comparison.
 */
#include "auth/pkce.h"

#include <gtest/gtest.h>

#include <set>

#include "common/child_process.h"

namespace tavorin::auth {
namespace {

bool is_base64url(const std::string& text) {
  return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
         std::string::npos;
}

TEST(Pkce, VerifierChallengeAndStateHaveTheirLengthsAndAlphabet) {
  // One set holds verifiers, challenges and states alike, so the 600 strings of 200 rounds must
  // differ across kinds too.
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    PkcePair pair = new_pkce_pair();
    std::string state = new_sign_in_state();
    EXPECT_EQ(pair.verifier.size(), 43u);
    EXPECT_EQ(pair.challenge.size(), 43u);
    EXPECT_EQ(state.size(), 22u);
    for (const std::string* text : {&pair.verifier, &pair.challenge, &state}) {
      EXPECT_TRUE(is_base64url(*text)) << *text;
      EXPECT_TRUE(seen.insert(*text).second) << "repeated: " << *text;
    }
    EXPECT_EQ(pair.challenge, pkce_challenge(pair.verifier));
  }
}

TEST(Pkce, ChallengeIsUnpaddedBase64urlOfSha256) {
  // Checked against OpenSSL's own command line tool.
  for (int i = 0; i < 3; ++i) {
    std::string verifier = new_pkce_pair().verifier;
    // The verifier is handed over as `$0`, so the shell does not parse it as script. `printf %s`
    // adds no newline, which would otherwise be hashed too; the newline in the expected text comes
    // from `base64`.
    auto digest = run_child(
        {"sh", "-c", "printf %s \"$0\" | openssl dgst -sha256 -binary | base64 | tr '+/' '-_' | tr -d '='", verifier});
    ASSERT_EQ(digest.exit_status, 0);
    EXPECT_EQ(pkce_challenge(verifier) + "\n", digest.stdout_text) << verifier;
  }
}

TEST(Pkce, StatesMatchOnlyByteForByte) {
  struct Case {
    std::string received;
    bool match;
  };
  const std::string expected = "abcDEF-_0123456789wxyz";
  // The last row gives its length of 22 explicitly to keep the zero byte, so it passes the length
  // check and differs only in its final byte.
  const std::vector<Case> cases = {
      {expected, true},
      {"ABCDEF-_0123456789wxyz", false},  // case differs
      {expected + "A", false},            // longer
      {expected.substr(0, 21), false},    // a prefix
      {"", false},
      {std::string("abcDEF-_0123456789wxy\0", 22), false},
  };
  for (const auto& c : cases) EXPECT_EQ(states_match(expected, c.received), c.match) << c.received;
}

}  // namespace
}  // namespace tavorin::auth
