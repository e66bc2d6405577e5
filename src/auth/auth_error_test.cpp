/*
 * Pins the exact texts that callers of the account code receive: error sentences, debug forms,
 * command results and the status JSON. The comparisons are on whole strings, so a changed word, a
 * lost trailing space or a reordered key fails here. Everything runs on plain values, with no
 * service or credential store.
 */
#include "auth/auth_error.h"

#include <gtest/gtest.h>

#include "auth/auth_session.h"

namespace tavorin::auth {
namespace {

using enum AuthErrorKind;

// Each kind appears at least once. The kinds that carry text are also where the two forms differ
// most: an empty network text still leaves the prefix with its trailing space in the sentence, and
// an empty pair of quotes in the debug form.
TEST(AuthError, SentencesAndDebugForms) {
  struct Case {
    AuthError error;
    std::string message;
    std::string debug;
  };
  const std::vector<Case> cases = {
      {{kLoginInProgress, ""}, "Authentication is already in progress.", "LoginInProgress"},
      {{kLoginCancelled, ""}, "Sign-in was canceled. Try again when you're ready.", "LoginCancelled"},
      {{kTimeout, ""}, "The sign-in request timed out. Try signing in again.", "Timeout"},
      {{kInvalidCallback, ""}, "The sign-in callback was invalid.", "InvalidCallback"},
      {{kInvalidState, ""}, "The sign-in callback did not match this device request.", "InvalidState"},
      {{kReLoginRequired, ""}, "Please sign in again.", "ReLoginRequired"},
      {{kAccessTokenExpired, ""}, "Access token expired.", "AccessTokenExpired"},
      {{kInvalidCredentials, ""}, "Email or password is incorrect.", "InvalidCredentials"},
      {{kRateLimited, ""}, "The auth server rate limited this request. Try again later.", "RateLimited"},
      {{kNetwork, "timed out"}, "Network request failed: timed out", R"(Network("timed out"))"},
      {{kNetwork, ""}, "Network request failed: ", R"(Network(""))"},
      {{kKeyring, "locked"}, "Could not store credentials securely: locked", R"(Keyring("locked"))"},
      {{kInvalidResponse, "HTTP 500 from auth server. x"},
       "The auth server returned an invalid response: HTTP 500 from auth server. x",
       R"(InvalidResponse("HTTP 500 from auth server. x"))"},
      {{kMessage, "Sync passphrase is required."},
       "Sync passphrase is required.",
       R"(Message("Sync passphrase is required."))"},
      {{kMessage, ""}, "", R"(Message(""))"},
  };
  // The debug form labels a failed sentence, since it names the kind.
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.message(), c.message) << c.debug;
    EXPECT_EQ(c.error.debug_form(), c.debug);
  }
}

// On failure a command answers with the sentence alone, so the kind is no longer available to its
// caller; on success the value comes through unchanged.
TEST(AuthError, CommandResultIsTheSentenceAlone) {
  auto refused = auth_result_to_command(AuthResult<Json>(auth_error(kRateLimited)));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "The auth server rate limited this request. Try again later.");
  auto passed = auth_result_to_command(AuthResult<Json>(Json::array({1, "two"})));
  ASSERT_TRUE(passed.ok());
  EXPECT_EQ(dump_json(*passed), R"([1,"two"])");
  // The prefix is removed and only the store's own description, "gone", remains.
  EXPECT_EQ(keyring_auth_error("Could not store credentials securely: gone").text, "gone");
}

// Absent texts must be written as null rather than left out, so a reader finds the same six keys
// in each answer.
TEST(AuthStatus, NeverSignedInKeepsEveryKeyInOrderWithNulls) {
  AuthStatus never;
  never.session_expired = true;
  EXPECT_EQ(
      dump_json(auth_status_json(never)),
      R"({"signedIn":false,"email":null,"userName":null,"avatarUrl":null,"offline":false,"sessionExpired":true})");
  // A signed-in user can be offline at the same time, and one missing text, here the user name,
  // turns null without disturbing its neighbours.
  AuthStatus offline{true, "a@b.co", std::nullopt, "https://p/x.png", true, false};
  EXPECT_EQ(
      dump_json(auth_status_json(offline)),
      R"({"signedIn":true,"email":"a@b.co","userName":null,"avatarUrl":"https://p/x.png","offline":true,"sessionExpired":false})");
}

}  // namespace
}  // namespace tavorin::auth
