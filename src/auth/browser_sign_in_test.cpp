// The browser sign-in against the fake hosted service and the real keyring,
// with a test browser: curl fetching the sign-in page with the fake's
// authority, following its redirect to the loopback server, or reading the
// tavorin: link off the page and handing it over as the shell would.
#include "auth/browser_sign_in.h"

#include <gtest/gtest.h>

#include <future>

#include "auth/keyring.h"
#include "auth/pkce.h"
#include "common/child_process.h"
#include "testing/cpp/account_fixture.h"
#include "testing/cpp/test_app.h"

namespace tavorin::auth {
namespace {

using namespace std::chrono_literals;

// Each run of curl is bounded twice: by its own limit and by the child's.
ChildOutput curl(const std::vector<std::string>& args) {
  // The limits are staggered: curl gives up by itself after 20 s and reports why, so the 25 s
  // limit on the child only matters if curl itself hangs. -sS drops the progress meter but keeps
  // error messages.
  std::vector<std::string> argv = {"curl", "-sS", "--max-time", "20"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.time_limit = 25s;
  return run_child(argv, options);
}

// Stands in for the user's browser: each address it is handed is fetched on a
// thread of its own, as a real browser runs beside the waiting sign-in.
class TestBrowser {
 public:
  enum class Road { kFollowRedirect, kDeepLink, kNothing };
  TestBrowser(const std::string& ca_bundle, Road road, App* app = nullptr)
      : ca_bundle_(ca_bundle), road_(road), app_(app) {}
  // The visit threads use this object, so they must have ended before its members go.
  ~TestBrowser() { finish(); }

  UrlOpener opener() {
    // The address is noted before the visit starts and under the lock, because the opener can run
    // on a sign-in's thread while the test reads the list from its own. With kNothing the address
    // is only noted and no callback ever comes.
    return [this](const std::string& address) -> Status {
      std::lock_guard lock(mutex_);
      opened_.push_back(address);
      if (road_ != Road::kNothing)
        visits_.push_back(std::async(std::launch::async, [this, address] { return visit(address); }));
      return ok_status();
    };
  }
  // The last page each visit ended on.
  std::vector<std::string> finish() {
    // Waiting for the visits under the lock cannot deadlock, since visit() never takes it. A
    // future gives its result once, so the list is cleared and a second call returns the pages
    // already collected, in the order the addresses were opened.
    std::lock_guard lock(mutex_);
    for (auto& visit : visits_) pages_.push_back(visit.get());
    visits_.clear();
    return pages_;
  }
  std::vector<std::string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }

 private:
  std::string visit(const std::string& address) {
    // The redirect leads to the loopback server, so the text returned is the page that server
    // answered with, not the hosted service's.
    if (road_ == Road::kFollowRedirect) return curl({"-L", "--cacert", ca_bundle_, address}).stdout_text;
    std::string page = curl({"--cacert", ca_bundle_, address}).stdout_text;
    size_t start = page.find("tavorin://callback?");
    // Without a link the page itself is returned, so a failing check shows what the service sent
    // instead.
    if (start == std::string::npos) return page;
    std::string link = page.substr(start, page.find('"', start) - start);
    // The page's link is HTML: its "&" is written "&amp;" only if escaped.
    for (size_t at = link.find("&amp;"); at != std::string::npos; at = link.find("&amp;")) link.replace(at, 5, "&");
    // The link goes in through the entry point the shell's event uses, so payload parsing and
    // delivery are exercised too.
    on_deep_link_urls(*app_, Json::array({link}));
    return link;
  }

  std::string ca_bundle_;
  Road road_;
  App* app_;
  std::mutex mutex_;
  std::vector<std::string> opened_;
  std::vector<std::future<std::string>> visits_;
  std::vector<std::string> pages_;
};

// Returns the value still percent-encoded, or an empty string when the key is absent. The leading
// "&" or "?" keeps a key from matching the tail of a longer name. In "?a=1&state=xy" the match
// starts at "&"; skipping the key's 5 characters plus 2 for "&" and "=" lands on "xy". For a last
// parameter the second find yields npos, and substr stops at the end of the text.
std::string query_value(const std::string& address, const std::string& key) {
  size_t at = address.find("&" + key + "=");
  if (at == std::string::npos) at = address.find("?" + key + "=");
  if (at == std::string::npos) return {};
  at += key.size() + 2;
  return address.substr(at, address.find('&', at) - at);
}

struct BrowserSignIn : ::testing::Test {
  testing::AccountFixture fixture;
  testing::TestApp test_app;
  std::shared_ptr<AccountState> state;

  void SetUp() override {
    REQUIRE_ACCOUNT_PEERS(fixture);
    state = fixture.make_state();
    // Long enough for a real round trip, yet a callback that gets lost still ends the test. Tests
    // about the timeout shorten it themselves.
    state->set_sign_in_time_limit(30s);
    // The commands and on_deep_link_urls find the account state through the app, so it has to be
    // the same object the tests pass to run_browser_login.
    test_app.app.manage(state);
    fixture.fake.control("POST", "sign-in-as", {{"email", "browser@example.com"}, {"name", "Bea Browser"}});
  }
  std::vector<Json> token_requests() { return testing::fakes::requests_to(fixture.fake.requests(), "/v1/auth/token"); }
};

TEST_F(BrowserSignIn, TheLoopbackRoadSignsInWithTheVerifierOfTheChallengeSent) {
  TestBrowser browser(fixture.fake.ca_bundle(), TestBrowser::Road::kFollowRedirect);
  auto signed_in = run_browser_login(*state, browser.opener(), SignInMode::kGoogleLogin);
  ASSERT_TRUE(signed_in.ok()) << signed_in.error().message();
  auto pages = browser.finish();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("<title>Sign-in complete \u00b7 Tavorin</title>"), std::string::npos);

  std::string opened = browser.opened().at(0);
  EXPECT_EQ(opened.rfind(fixture.fake.web_base() + "auth/login/google?desktop=true&code_challenge=", 0), 0u) << opened;
  std::string redirect = query_value(opened, "redirect_uri");
  ASSERT_EQ(redirect.rfind("http%3A%2F%2F127.0.0.1%3A", 0), 0u) << opened;
  EXPECT_EQ(query_value(opened, "next"), "%2Fdashboard");

  auto exchanges = token_requests();
  ASSERT_EQ(exchanges.size(), 1u);
  Json body = *parse_json(exchanges[0]["body"].get<std::string>());
  // The challenge is computed again from the verifier in the exchange and compared with the one
  // the browser carried, which shows that both come from one pair.
  EXPECT_EQ(pkce_challenge(body["codeVerifier"].get<std::string>()), query_value(opened, "code_challenge"));
  EXPECT_FALSE(exchanges[0]["headers"].contains("authorization"));
  EXPECT_TRUE(fixture.stored(kRefreshTokenKey).has_value());
  EXPECT_EQ(fixture.stored(kUserEmailKey), "browser@example.com");
  ASSERT_TRUE(state->session().has_value());

  // The port closed with the sign-in.
  std::string port = redirect.substr(std::string("http%3A%2F%2F127.0.0.1%3A").size());
  // What is left looks like "41234%2Fcb", so cutting at the first "%" leaves the bare port.
  port = port.substr(0, port.find('%'));
  // Exit status 7 is curl's "failed to connect". A server still listening would have accepted the
  // connection, whatever it made of the made-up code and state.
  EXPECT_EQ(curl({"http://127.0.0.1:" + port + "/cb?code=c&state=s"}).exit_status, 7);
}

TEST_F(BrowserSignIn, EachModeOpensItsOwnPageWithAFreshChallengeAndState) {
  struct Case {
    SignInMode mode;
    const char* page;
    bool next;
  };
  std::vector<std::string> challenges, states;
  for (const Case& c : {Case{SignInMode::kLogin, "login", false}, Case{SignInMode::kSignup, "signup", false},
                        Case{SignInMode::kGoogleLogin, "auth/login/google", true}}) {
    SCOPED_TRACE(c.page);
    TestBrowser browser(fixture.fake.ca_bundle(), TestBrowser::Road::kFollowRedirect);
    ASSERT_TRUE(run_browser_login(*state, browser.opener(), c.mode).ok());
    std::string opened = browser.opened().at(0);
    EXPECT_EQ(opened.rfind(fixture.fake.web_base() + c.page + "?desktop=true&", 0), 0u) << opened;
    EXPECT_EQ(opened.find("&next=") != std::string::npos, c.next);
    challenges.push_back(query_value(opened, "code_challenge"));
    states.push_back(query_value(opened, "state"));
    // A SHA-256 digest is 32 bytes, and 256 bits at 6 per character round up to 43 without
    // padding. The 22 characters of the state are what 16 bytes take in the same encoding.
    EXPECT_EQ(challenges.back().size(), 43u);
    EXPECT_EQ(states.back().size(), 22u);
  }
  // All three sign-ins share one AccountState, so equal values here would mean that something was
  // kept from one run to the next.
  EXPECT_NE(challenges[0], challenges[1]);
  EXPECT_NE(states[1], states[2]);
}

TEST_F(BrowserSignIn, AHandedOverLinkCompletesTheWaitWhenThePageRedirectsNowhere) {
  fixture.fake.control("POST", "sign-in-mode", {{"mode", "link"}});
  TestBrowser browser(fixture.fake.ca_bundle(), TestBrowser::Road::kDeepLink, &test_app.app);
  auto signed_in = run_browser_login(*state, browser.opener(), SignInMode::kLogin);
  ASSERT_TRUE(signed_in.ok()) << signed_in.error().message();
  // In this mode finish() gives the link that was handed over, so the prefix proves the sign-in
  // ended through it and not through a redirect.
  EXPECT_EQ(browser.finish().at(0).rfind("tavorin://callback?code=", 0), 0u);
  EXPECT_EQ(token_requests().size(), 1u);
  EXPECT_EQ(fixture.stored(kUserEmailKey), "browser@example.com");
}

TEST_F(BrowserSignIn, AnotherStateEndsTheSignInBeforeAnyCodeIsSent) {
  fixture.fake.control("POST", "sign-in-mode", {{"mode", "wrong-state"}});
  TestBrowser browser(fixture.fake.ca_bundle(), TestBrowser::Road::kFollowRedirect);
  EXPECT_TRUE(
      run_browser_login(*state, browser.opener(), SignInMode::kLogin).failed_with(AuthErrorKind::kInvalidState));
  // The browser gets a failure page as well, so the user is not told that a rejected sign-in
  // succeeded.
  EXPECT_NE(browser.finish().at(0).find("<title>Sign-in unavailable \u00b7 Tavorin</title>"), std::string::npos);

  // A tavorin: link is held to the same state.
  auto by_link = std::async(std::launch::async, [&] {
    return run_browser_login(
        *state,
        [&](const std::string&) {
          // The link arrives while the opener is still running, so the sign-in must be ready to
          // take a callback before it opens the browser. The link is well formed and only its
          // state differs, which rules out InvalidCallback as the reason.
          on_deep_link_urls(test_app.app, Json::array({"tavorin://callback?code=c&state=not-the-state-sent"}));
          return ok_status();
        },
        SignInMode::kLogin);
  });
  ASSERT_EQ(by_link.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(by_link.get().failed_with(AuthErrorKind::kInvalidState));

  // Covers both sign-ins above: neither the redirect nor the link led to an exchange.
  EXPECT_TRUE(token_requests().empty());
  EXPECT_FALSE(fixture.stored(kRefreshTokenKey).has_value());
  EXPECT_FALSE(state->session().has_value());
}

// A sign-in whose browser never comes back, run on a thread; `opened` is
// fulfilled once it waits.
struct Waiting {
  // The order of the members matters. `opened` is made from the promise, and `result` comes last
  // so that it is destroyed first: its destructor waits for the thread, which still uses the
  // promise.
  std::promise<void> opened_promise;
  std::future<void> opened = opened_promise.get_future();
  std::future<AuthStatusResult> result;

  Waiting(AccountState& state, SignInMode mode = SignInMode::kLogin) {
    result = std::async(std::launch::async, [this, &state, mode] {
      return run_browser_login(
          state,
          [this](const std::string&) {
            // A promise can be fulfilled only once, so this relies on the sign-in calling its
            // opener a single time.
            opened_promise.set_value();
            return ok_status();
          },
          mode);
    });
    // The constructor returns only after the browser step was reached, so whatever a test does
    // next meets a sign-in that can be cancelled or displaced.
    EXPECT_EQ(opened.wait_for(20s), std::future_status::ready);
  }
  AuthStatusResult get() {
    EXPECT_EQ(result.wait_for(20s), std::future_status::ready);
    return result.get();
  }
};

TEST_F(BrowserSignIn, CancelTimeLimitAndAStrayLinkEachEndTheWait) {
  {
    Waiting waiting(*state);
    ASSERT_TRUE(testing::invoke(test_app.app, "auth_cancel_login")->ok);
    EXPECT_EQ(waiting.get().error().message(), "Sign-in was canceled. Try again when you're ready.");
  }
  {
    Waiting waiting(*state);
    // A tavorin: address that is no callback is not skipped; it ends the wait as invalid.
    on_deep_link_urls(test_app.app, Json::array({"tavorin://settings?code=c&state=s"}));
    EXPECT_EQ(waiting.get().error().message(), "The sign-in callback was invalid.");
  }
  {
    // Set before the sign-in starts, and short because this case has to sit out the whole limit.
    state->set_sign_in_time_limit(200ms);
    Waiting waiting(*state);
    EXPECT_EQ(waiting.get().error().message(), "The sign-in request timed out. Try signing in again.");
  }
  // Nothing waits now: a cancel or a callback is dropped, and the next sign-in
  // is not touched by them.
  auto reply = testing::invoke(test_app.app, "auth_cancel_login");
  EXPECT_TRUE(reply->ok);
  EXPECT_EQ(reply->body, "null");
  on_deep_link_urls(test_app.app, Json::array({"tavorin://callback?code=c&state=s"}));
  state->set_sign_in_time_limit(30s);
  TestBrowser browser(fixture.fake.ca_bundle(), TestBrowser::Road::kFollowRedirect);
  EXPECT_TRUE(run_browser_login(*state, browser.opener(), SignInMode::kLogin).ok());
  // One exchange in the whole test, the last sign-in's: none of the three that ended early sent a
  // code.
  EXPECT_TRUE(token_requests().size() == 1u);
}

TEST_F(BrowserSignIn, OnlyTheFirstLinkOfAPayloadAndOnlyWholePayloadsOfAddressesCount) {
  struct Case {
    Json payload;
    bool ends_the_wait;
  };
  // The two mixed arrays begin with a link that would end the wait if it stood alone. Their
  // timeout therefore shows that one bad element discards the whole payload, not just itself.
  const std::vector<Case> cases = {
      {Json::object({{"url", "tavorin://settings"}}), false},
      {Json::array({"tavorin://settings", 3}), false},
      {Json::array({"tavorin://settings", "not an address"}), false},
      {Json::array(), false},
      {Json::array({"tavorin://elsewhere?code=c&state=s", "tavorin://callback?code=c&state=s"}), true},
  };
  // Four of the five cases end by running into this limit, so it sets how long the test takes.
  state->set_sign_in_time_limit(1s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    Waiting waiting(*state);
    on_deep_link_urls(test_app.app, c.payload);
    // The first link decides: a link that is no callback ends it as invalid,
    // and the callback after it never reaches the sign-in.
    EXPECT_EQ(waiting.get().error().kind, c.ends_the_wait ? AuthErrorKind::kInvalidCallback : AuthErrorKind::kTimeout);
  }
}

TEST_F(BrowserSignIn, ANewerSignInDisplacesAWaitingOneButNotOneThatIsExchanging) {
  {
    Waiting first(*state);
    TestBrowser browser(fixture.fake.ca_bundle(), TestBrowser::Road::kFollowRedirect);
    // Runs on the test's own thread while the first still waits, and must both displace it and
    // complete.
    auto second = run_browser_login(*state, browser.opener(), SignInMode::kGoogleLogin);
    EXPECT_TRUE(second.ok());
    EXPECT_TRUE(first.get().failed_with(AuthErrorKind::kLoginCancelled));
  }
  // Without this, the wait for a token request below would be met at once by the exchange just
  // made.
  fixture.fake.clear_requests();
  // Holds the exchange open for 2 s but still lets it be answered, which leaves time for a newer
  // sign-in to arrive in the middle of it.
  fixture.fake.next({{"path", "/v1/auth/token"}, {"passThrough", true}, {"delayMs", 2000}});
  TestBrowser slow(fixture.fake.ca_bundle(), TestBrowser::Road::kFollowRedirect);
  auto exchanging =
      std::async(std::launch::async, [&] { return run_browser_login(*state, slow.opener(), SignInMode::kLogin); });
  // Once the request is in the fake's log, the callback has been used up and the first sign-in is
  // exchanging, so there is no wait left to displace.
  fixture.fake.wait_for_requests(
      [](const std::vector<Json>& log) { return !testing::fakes::requests_to(log, "/v1/auth/token").empty(); });
  TestBrowser unused(fixture.fake.ca_bundle(), TestBrowser::Road::kNothing);
  auto refused = run_browser_login(*state, unused.opener(), SignInMode::kLogin);
  EXPECT_EQ(refused.error().message(), "Authentication is already in progress.");
  // The refusal comes before the browser step, so the user sees no second page.
  EXPECT_TRUE(unused.opened().empty());
  ASSERT_EQ(exchanging.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(exchanging.get().ok());
}

TEST_F(BrowserSignIn, ABrowserThatCannotOpenEndsTheSignInAndFreesTheGate) {
  auto refused = run_browser_login(
      *state, [](const std::string&) -> Status { return fail("no handler for https"); }, SignInMode::kLogin);
  EXPECT_EQ(refused.error().message(), "Could not open browser: no handler for https");
  // Succeeds on the same state only if the failed attempt gave up its turn; otherwise this would
  // end with LoginInProgress.
  TestBrowser browser(fixture.fake.ca_bundle(), TestBrowser::Road::kFollowRedirect);
  EXPECT_TRUE(run_browser_login(*state, browser.opener(), SignInMode::kLogin).ok());
}

TEST_F(BrowserSignIn, ThePasswordResetPageIsAnAddressUnderTheWebBase) {
  auto reset = testing::invoke(test_app.app, "auth_open_forgot_password");
  ASSERT_TRUE(reset->ok);
  // The reply's body is JSON text, so it is parsed before comparing. The web base ends in a slash,
  // which is why page names are appended directly.
  EXPECT_EQ(*parse_json(reset->body), Json(fixture.fake.web_base() + "forgot-password"));
}

TEST_F(BrowserSignIn, TheAccountWebPageIsTheSignInPageUnderTheWebBase) {
  auto page = testing::invoke(test_app.app, "auth_account_web_page");
  ASSERT_TRUE(page->ok);
  // The same page that SignInMode::kLogin opens, but without the query that ties a page to a
  // running sign-in.
  EXPECT_EQ(*parse_json(page->body), Json(fixture.fake.web_base() + "login"));
}

}  // namespace
}  // namespace tavorin::auth
