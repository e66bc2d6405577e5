/*
 * Drives the loopback server over real sockets, with curl as the browser and bare connections for
 * the spare ones a browser opens. Outcomes arrive on server threads and are collected under a
 * mutex, or passed to a SignInWait that the test blocks on. The handler delivers before it
 * answers, so once curl has returned, the outcome can be checked without waiting.
 */
#include "auth/loopback_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "auth/pkce.h"
#include "auth/sign_in_wait.h"
#include "common/child_process.h"

namespace tavorin::auth {
namespace {

struct CurlReply {
  int curl_exit = -1;
  int status = 0;
  std::string body;
};

CurlReply curl(const std::string& method, const std::string& url) {
  // Bounded by curl's own limit as well as the child's, so a server that
  // never answers fails the test instead of holding it.
  auto out = run_child({"curl", "-s", "--max-time", "8", "-X", method, "-o", "-", "-w", "\n%{http_code}", url});
  CurlReply reply;
  reply.curl_exit = out.exit_status;
  // curl writes the body, a newline and the status, so the last newline is the divider even when
  // the body has some of its own: "page\n200" gives "page" and 200. Without a response curl prints
  // 000, which becomes 0.
  size_t last = out.stdout_text.rfind('\n');
  if (last != std::string::npos) {
    reply.body = out.stdout_text.substr(0, last);
    reply.status = std::atoi(out.stdout_text.c_str() + last + 1);
  }
  return reply;
}

// A server for one sign-in, with every outcome it delivers kept in order.
struct Listening {
  std::string state = new_sign_in_state();
  std::mutex mutex;
  std::vector<CallbackOutcome> delivered;
  // Declared last so that it is destroyed first: its destructor joins the server thread, after
  // which no delivery can touch the mutex or the vector.
  std::unique_ptr<LoopbackServer> server;

  Listening() {
    auto started = LoopbackServer::start(state, [this](CallbackOutcome outcome) {
      std::lock_guard lock(mutex);
      delivered.push_back(std::move(outcome));
    });
    // EXPECT and not ASSERT, because ASSERT returns from the function, in a form a constructor
    // does not allow.
    EXPECT_TRUE(started.ok());
    server = std::move(started.value());
  }
  std::string url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(server->port()) + target;
  }
  // Hands out a copy made under the lock, so the caller can inspect it while the server goes on
  // running.
  std::vector<CallbackOutcome> outcomes() {
    std::lock_guard lock(mutex);
    return delivered;
  }
};

TEST(LoopbackServer, ListensOnItsOwnLoopbackPort) {
  Listening first;
  Listening second;
  EXPECT_GT(first.server->port(), 0);
  EXPECT_LE(first.server->port(), 65535);
  // Both servers are alive here, so the system cannot give them the same port.
  EXPECT_NE(first.server->port(), second.server->port());
  EXPECT_EQ(first.server->redirect_uri(), "http://127.0.0.1:" + std::to_string(first.server->port()) + "/cb");
}

TEST(LoopbackServer, AnswersEachRequestAndDeliversOnlyCallbacks) {
  enum Delivers { kCallback, kInvalidCallback, kInvalidState, kNothing };
  struct Case {
    std::string method;
    std::string target;  // "STATE" stands for the expected state
    int status;
    Delivers delivers;
  };
  const std::vector<Case> cases = {
      {"GET", "/cb?code=the-code&state=STATE", 200, kCallback},
      {"POST", "/cb?code=the-code&state=STATE", 200, kCallback},
      {"PUT", "/cb?x=1&state=STATE&code=the-code", 200, kCallback},
      {"GET", "/cb", 404, kInvalidCallback},
      {"GET", "/cb?state=STATE", 404, kInvalidCallback},
      {"GET", "/cb?code=the-code&state=", 404, kInvalidCallback},
      {"GET", "/cb?code=the-code&state=not-the-state-at-all", 404, kInvalidState},
      {"GET", "/cb?code=the-code&state=STATEx", 404, kInvalidState},
      {"GET", "/cb/?code=the-code&state=STATE", 404, kNothing},
      {"GET", "/CB?code=the-code&state=STATE", 404, kNothing},
      {"GET", "/", 404, kNothing},
      {"POST", "/favicon.ico", 404, kNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    // A fresh server for each row: a server delivers once, so a shared one would hide the outcomes
    // of later rows.
    Listening listening;
    std::string target = c.target;
    // Replaces the five capitals alone, so "STATEx" becomes the right state with an "x" behind it,
    // which has to be refused. The state goes into the URL unencoded and must come back unchanged.
    if (size_t at = target.find("STATE"); at != std::string::npos) target.replace(at, 5, listening.state);
    CurlReply reply = curl(c.method, listening.url(target));
    ASSERT_EQ(reply.curl_exit, 0);
    EXPECT_EQ(reply.status, c.status);
    bool complete = c.delivers == kCallback;
    EXPECT_NE(reply.body.find(complete ? "<title>Sign-in complete \u00b7 Tavorin</title>"
                                       : "<title>Sign-in unavailable \u00b7 Tavorin</title>"),
              std::string::npos);
    EXPECT_EQ(reply.body.find("history.replaceState") != std::string::npos, complete);
    EXPECT_NE(reply.body.find(complete ? "#3f6ff6" : "#be123c"), std::string::npos);

    auto outcomes = listening.outcomes();
    if (c.delivers == kNothing) {
      EXPECT_TRUE(outcomes.empty());
      continue;
    }
    ASSERT_EQ(outcomes.size(), 1u);
    switch (c.delivers) {
      case kCallback:
        ASSERT_TRUE(outcomes[0].ok());
        EXPECT_EQ(*outcomes[0], (LoginCallback{"the-code", listening.state}));
        break;
      case kInvalidCallback: EXPECT_TRUE(outcomes[0].failed_with(AuthErrorKind::kInvalidCallback)); break;
      default: EXPECT_TRUE(outcomes[0].failed_with(AuthErrorKind::kInvalidState));
    }
  }
}

TEST(LoopbackServer, TheFirstCallbackDecidesAndLaterOnesStillGetAPage) {
  Listening listening;
  // A request to another path comes first to show that it leaves the delivery unused.
  EXPECT_EQ(curl("GET", listening.url("/nothing-here")).status, 404);
  EXPECT_EQ(curl("GET", listening.url("/cb?code=one&state=" + listening.state)).status, 200);
  EXPECT_EQ(curl("GET", listening.url("/cb?code=two&state=" + listening.state)).status, 200);
  // The page reports this request's own failure, while the outcome already delivered stays as it
  // was.
  EXPECT_EQ(curl("GET", listening.url("/cb?code=three&state=wrong")).status, 404);
  auto outcomes = listening.outcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  ASSERT_TRUE(outcomes[0].ok());
  EXPECT_EQ(outcomes[0]->code, "one");
}

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Gives the connected socket, which the caller has to close, or -1 when the port refuses; the
  // port test below relies on that -1.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(LoopbackServer, IdleAndClosedConnectionsDoNotEndTheSignIn) {
  Listening listening;
  // Browsers open spare connections before they send anything on them.
  int idle = connect_to(listening.server->port());
  ASSERT_GE(idle, 0);
  int closed = connect_to(listening.server->port());
  ASSERT_GE(closed, 0);
  ::close(closed);

  // Has to be answered while the idle connection is still open and after another has closed
  // without sending a byte.
  EXPECT_EQ(curl("GET", listening.url("/cb?code=c&state=" + listening.state)).status, 200);
  auto outcomes = listening.outcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].ok());
  ::close(idle);
}

TEST(LoopbackServer, ThePortRefusesConnectionsOnceTheSignInEnds) {
  auto listening = std::make_unique<Listening>();
  // Copied out, since the server that knows the port is gone after the reset.
  int port = listening->server->port();
  int idle = connect_to(port);
  ASSERT_GE(idle, 0);
  listening.reset();  // also with a connection still open on it
  EXPECT_EQ(connect_to(port), -1);
  // Exit code 7 is curl's "failed to connect", so a timeout or an error page would not pass.
  EXPECT_EQ(curl("GET", "http://127.0.0.1:" + std::to_string(port) + "/cb?code=c&state=s").curl_exit, 7);
  ::close(idle);
}

TEST(SignInWait, TheFirstOutcomeWinsAndTheLimitGivesTimeout) {
  SignInWait wait;
  EXPECT_TRUE(wait.deliver(LoginCallback{"c", "s"}));
  EXPECT_FALSE(wait.deliver(auth_error(AuthErrorKind::kLoginCancelled)));
  // With a limit of zero the outcome has to be there already; the cancellation delivered second
  // has not displaced it.
  auto first = wait.wait(std::chrono::seconds(0));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->code, "c");

  SignInWait nobody;
  EXPECT_TRUE(nobody.wait(std::chrono::milliseconds(1)).failed_with(AuthErrorKind::kTimeout));

  // A server delivering from its own thread wakes the waiting sign-in.
  SignInWait waiting;
  std::string state = new_sign_in_state();
  // The sink refers to `waiting`, which is declared earlier and so outlives the server and its
  // threads.
  auto server = LoopbackServer::start(state, [&](CallbackOutcome outcome) { waiting.deliver(std::move(outcome)); });
  ASSERT_TRUE(server.ok());
  std::thread browser([&] { curl("GET", server.value()->redirect_uri() + "?code=c&state=" + state); });
  auto outcome = waiting.wait(kSignInTimeLimit);
  // Joined before the assertion: a failed ASSERT returns, and destroying a thread that is still
  // joinable would end the whole test program.
  browser.join();
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->state, state);
}

}  // namespace
}  // namespace tavorin::auth
