/*
 * These tests drive password_sign_in against a fake service and then look at four things: the
 * returned sentence, the request log, the session in memory and the entries in the credential
 * store. The fake is either seeded with an account through control or given a scripted answer
 * through next, and this has to happen before the sign-in that uses it. The log and the event
 * count belong to the fixture, so they add up across the cases of one test unless they are
 * cleared.
 */
#include "auth/password_commands.h"

#include <gtest/gtest.h>

#include "auth/keyring.h"
#include "testing/cpp/account_fixture.h"

namespace tavorin::auth {
namespace {

using testing::AccountFixture;
using testing::fakes::requests_to;

// Folds success and failure into one string, so a table can hold a single expected value for both.
std::string outcome_text(const AuthStatusResult& result) { return result.ok() ? "ok" : result.error().message(); }

TEST(PasswordSignIn, SendsTheNormalisedEmailAndTheUntouchedPassword) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  struct Case {
    std::string typed;
    std::string sent;
    std::string password;
  };
  // The second row trims no-break, em and ideographic spaces, which an ASCII trim would leave in
  // place. Its password is a single space: it is not empty, so it passes the check and must arrive
  // as it is.
  const std::vector<Case> cases = {
      {"  Ann.Lee@Example.COM\t", "ann.lee@example.com", "  spaced password  "},
      {"\u00a0\u2003\u00c4NNE@EXAMPLE.COM\u3000", "\u00e4nne@example.com", " "},
      // The full mapping: a dotted capital I becomes "i" and a combining dot.
      {"\u0130LKER@EXAMPLE.COM", "i\u0307lker@example.com", "p\u00e4ss"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The account is seeded under the normalised address, not the typed one.
    f.fake.control("POST", "accounts", {{"email", c.sent}, {"password", c.password}, {"name", "Ann"}});
    // Without this, the second case would still see the first one's login and the count of one
    // below would fail.
    f.fake.clear_requests();
    // A new state for each case starts without the session the previous case left in memory.
    auto state = f.make_state();
    EXPECT_EQ(outcome_text(password_sign_in(*state, c.typed, c.password, false)), "ok");
    auto sent = requests_to(f.fake.requests(), "/v1/auth/login");
    ASSERT_EQ(sent.size(), 1u);
    Json body = parse_json(sent[0]["body"].get<std::string>()).value();
    EXPECT_EQ(body["email"], c.sent);
    EXPECT_EQ(body["password"], c.password);
    // Signing in comes before there is an access token, so no such header may be sent.
    EXPECT_FALSE(sent[0]["headers"].contains("authorization"));
    EXPECT_TRUE(state->session().has_value());
    EXPECT_TRUE(f.stored(kRefreshTokenKey).has_value());
  }
  // One event for each of the three cases, counted over the whole loop.
  EXPECT_EQ(f.count_events(kSignedInEvent), 3);
}

TEST(PasswordSignIn, AnnouncesTheStoredProfile) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  Json payload;
  auto state = [&] {
    // The state is built by hand here so that its event callback can copy the payload. The
    // callback holds a reference to `payload`, which is therefore declared before the state and
    // outlives it.
    auto built = build_auth_state(
        {f.fake.web_base(), f.fake.api_base(), f.fake.ca_bundle()}, f.keyring,
        [&](const std::string& event, const Json& sent) {
          if (event == kSignedInEvent) payload = sent;
        },
        [] { return WallClock::now(); });
    return std::move(built).value();
  }();
  f.fake.control("POST", "accounts", {{"email", "bo@example.com"}, {"password", "secret pass"}});
  // Left by an earlier account: a sign-in must not show it as this one's.
  (void)f.keyring->set(kUserNameKey, "Someone Else");
  ASSERT_EQ(outcome_text(password_sign_in(*state, "Bo@Example.com", "secret pass", false)), "ok");
  // The seeded account has no name or picture, so both must be null. "Someone Else" would appear
  // here if the sign-in left the old entry in the store.
  EXPECT_EQ(payload, (Json{{"email", "bo@example.com"}, {"userName", nullptr}, {"avatarUrl", nullptr}}));
}

TEST(PasswordSignIn, InputIsCheckedBeforeAnyRequest) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  struct Case {
    std::string email;
    std::string password;
    bool register_account;
    std::string sentence;
  };
  // The rows also fix the order of the checks: address, then empty password, then length. An empty
  // password on a registration therefore gets "Enter your password." and not the length sentence.
  const std::vector<Case> cases = {
      {"not-an-address", "pw", false, "Enter a valid email address."},
      {"not-an-address", "", false, "Enter a valid email address."},
      {"ann@example", "pw", false, "Enter a valid email address."},
      {"   ", "pw", true, "Enter a valid email address."},
      {"ann@example.com", "", false, "Enter your password."},
      {"ann@example.com", "", true, "Enter your password."},
      {"ann@example.com", "1234567", true, "Password must be at least 8 characters."},
      // Seven characters in fourteen bytes.
      {"ann@example.com", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", true,
       "Password must be at least 8 characters."},
  };
  auto state = f.make_state();
  for (const auto& c : cases) {
    EXPECT_EQ(outcome_text(password_sign_in(*state, c.email, c.password, c.register_account)), c.sentence)
        << c.email << " / " << c.password;
  }
  // The log is not cleared in the loop, so this one check covers every case above.
  EXPECT_TRUE(f.fake.requests().empty());
  EXPECT_FALSE(state->session().has_value());
}

TEST(PasswordSignIn, RegistrationCreatesTheAccountOnce) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  auto state = f.make_state();
  // Exactly the minimum: 8 characters in 16 bytes.
  const std::string eight = "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";
  EXPECT_EQ(outcome_text(password_sign_in(*state, "New@Example.com", eight, true)), "ok");
  EXPECT_EQ(requests_to(f.fake.requests(), "/v1/auth/register").size(), 1u);
  EXPECT_EQ(outcome_text(password_sign_in(*state, "new@example.com", eight, true)),
            "An account with this email already exists. Sign in instead.");
  EXPECT_EQ(outcome_text(password_sign_in(*state, "new@example.com", eight, false)), "ok");
}

TEST(PasswordSignIn, RefusalsGiveTheirSentences) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  struct Case {
    int status;
    std::string body;
    std::string sentence;
  };
  const std::string prefix = "The auth server returned an invalid response: ";
  // Some rows show which part of an answer wins. Status 429 beats a "wrong_password" code, and a
  // known code beats the message beside it. A message of spaces counts as none and gives the
  // general sentence, while a usable one is shown with its outer spaces intact.
  const std::vector<Case> cases = {
      {401, "", "Email or password is incorrect."},
      {400, R"({"code":"wrong_password"})", "Email or password is incorrect."},
      {400, R"({"error":"user_not_found"})", "Email or password is incorrect."},
      {400, R"({"code":"invalid_grant","message":"something else"})", "Email or password is incorrect."},
      {422, R"({"message":"That password is incorrect"})", "Email or password is incorrect."},
      {422, R"({"message":"Email looks invalid"})", "Enter a valid email address."},
      {422, R"({"message":"  Try a longer password  "})", "  Try a longer password  "},
      {422, R"({"message":"   "})", prefix + "Sign-in failed (HTTP 422). Try again later."},
      {404, "", prefix + "Sign-in is not available on this server yet."},
      {404, R"({"message":"No such tenant"})", "No such tenant"},
      {409, "", "An account with this email already exists. Sign in instead."},
      {400, R"({"code":"email_already_exists"})", "An account with this email already exists. Sign in instead."},
      {429, R"({"code":"wrong_password"})", "The auth server rate limited this request. Try again later."},
      {500, "<html>oops</html>", prefix + "Sign-in failed (HTTP 500). Try again later."},
      {200, "not json", prefix + "error decoding response body"},
      {200, R"({"refreshToken":"no access token"})", prefix + "error decoding response body"},
  };
  auto state = f.make_state();
  for (const char* path : {"/v1/auth/login", "/v1/auth/register"}) {
    for (const auto& c : cases) {
      // Queues the answer for the sign-in that follows, on the path that sign-in will use.
      f.fake.next({{"path", path}, {"status", c.status}, {"body", c.body}});
      bool register_account = std::string(path) == "/v1/auth/register";
      // The password has 15 characters, so a registration passes the length check and reaches the
      // scripted answer.
      EXPECT_EQ(outcome_text(password_sign_in(*state, "ann@example.com", "a long password", register_account)),
                c.sentence)
          << path << " " << c.status << " " << c.body;
    }
  }
  // This holds although the last two rows were answered with status 200: an answer that cannot be
  // read stores nothing.
  EXPECT_FALSE(state->session().has_value());
  EXPECT_FALSE(f.stored(kRefreshTokenKey).has_value());
  EXPECT_EQ(f.count_events(kSignedInEvent), 0);
}

TEST(PasswordSignIn, AnUnreachableServiceNeverSignsIn) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  // The switch of a local fallback sign-in is not honoured.
  setenv("AUTH_ALLOW_MOCK_LOGIN", "TRUE", 1);
  // Built after the variable is set, so a switch read during construction would be caught as well.
  auto state = f.make_state();
  f.fake.next({{"path", "/v1/auth/login"}, {"drop", true}});
  std::string answer = outcome_text(password_sign_in(*state, "ann@example.com", "pw", false));
  // The environment is shared by the whole process, so the variable is removed before other tests
  // run.
  unsetenv("AUTH_ALLOW_MOCK_LOGIN");
  // Only the start is compared, since the rest of the sentence depends on the transport's own
  // error.
  EXPECT_EQ(answer.rfind("Network request failed: ", 0), 0u) << answer;
  EXPECT_FALSE(state->session().has_value());
  EXPECT_FALSE(f.stored(kRefreshTokenKey).has_value());
}

}  // namespace
}  // namespace tavorin::auth
