/*
 * Runs the client against servers on the loopback interface and checks both ends of an exchange:
 * the Outcome the client returns and, through a recording Peer, the request as it arrived. A test
 * writes its reply as a handler, often branching on the target, takes a working request from the
 * Peer and changes the few fields under test. The certificate test uses a TLS host with its own
 * authority instead, and the last two tests cover status lines and URLs without any network. Reply
 * handlers may run beside the test's own thread, so the record they share with it sits behind a
 * mutex.
 */
#include "common/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "testing/cpp/fake_download_host.h"
#include "testing/cpp/loopback_http_server.h"

namespace tavorin::http {
namespace {

using testing::fakes::FakeDownloadHost;
using testing::fakes::HostedArtifact;
using testing::fakes::HttpRequest;
using testing::fakes::HttpResponder;
using testing::fakes::LoopbackHttpServer;

// A loopback peer whose reply is written by the test, recording what it received.
class Peer {
 public:
  // Port 0 lets the system pick a free port, which request() then reads back. The handler captures
  // `this`, so a Peer has to stay where it was built; its mutex already rules out copying and
  // moving.
  explicit Peer(testing::fakes::HttpHandler reply)
      : reply_(std::move(reply)), server_("127.0.0.1", 0, [this](const HttpRequest& request, HttpResponder& out) {
          {
            // Recording comes before replying, so a client that has its answer finds its request
            // in last(). The lock ends before the reply runs, because a reply may hold its
            // connection for seconds.
            std::lock_guard lock(mutex_);
            received_.push_back(request);
          }
          reply_(request, out);
        }) {}

  // Gives a request that works as it stands: plain http has to be allowed explicitly because the
  // default is https only, and `direct` keeps a proxy from the environment out of the loopback
  // exchange.
  Request request(const std::string& path, std::string method = "GET") const {
    Request r;
    r.url = std::move(Url::parse("http://127.0.0.1:" + std::to_string(server_.port()) + path).value());
    r.method = std::move(method);
    r.schemes = "http";
    r.direct = true;
    return r;
  }
  // Needs at least one request to have arrived, as back() on an empty vector is undefined. It
  // returns a copy, so the caller holds nothing that a later request could move.
  HttpRequest last() {
    std::lock_guard lock(mutex_);
    return received_.back();
  }

 private:
  testing::fakes::HttpHandler reply_;
  std::mutex mutex_;
  std::vector<HttpRequest> received_;
  LoopbackHttpServer server_;  // last: stops before the state above goes
};

TEST(HttpClient, SendsTheMethodBodyAndHeadersAskedAndReadsTheReply) {
  Peer peer([](const HttpRequest&, HttpResponder& out) {
    // The declared length has to match the body written next: {"a":1} is 7 bytes.
    out.head(201, "application/json", 7, {{"X-Answer", "42"}});
    out.write("{\"a\":1}");
  });
  Client client;
  Request post = peer.request("/v1/chat", "POST");
  post.body = "{\"q\":1}";
  post.headers = {{"Authorization", "Bearer k"}};
  Outcome got = client.send(post);
  ASSERT_TRUE(got.completed()) << got.cause;
  EXPECT_EQ(got.status, 201);
  EXPECT_EQ(got.body, "{\"a\":1}");
  EXPECT_EQ(got.header("x-answer"), "42");
  HttpRequest seen = peer.last();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/v1/chat");
  EXPECT_EQ(seen.body, "{\"q\":1}");
  EXPECT_EQ(seen.header("content-type"), "application/json");
  EXPECT_EQ(seen.header("authorization"), "Bearer k");
  // An Expect header would make libcurl wait for an interim reply before sending the body.
  EXPECT_EQ(seen.header("expect"), std::nullopt);

  // A POST without a body carries no content type at all.
  Outcome empty = client.send(peer.request("/v1/pull", "POST"));
  ASSERT_TRUE(empty.completed()) << empty.cause;
  EXPECT_EQ(peer.last().method, "POST");
  EXPECT_EQ(peer.last().header("content-type"), std::nullopt);
  EXPECT_EQ(peer.last().body, "");

  // A GET that carries a body stays a GET.
  Request get = peer.request("/api/show");
  get.body = "{}";
  ASSERT_TRUE(client.send(get).completed());
  EXPECT_EQ(peer.last().method, "GET");
  EXPECT_EQ(peer.last().body, "{}");
}

TEST(HttpClient, RefusesRequestsItCannotSendSafely) {
  Client client;
  struct Case {
    const char* name;
    std::function<void(Request&)> spoil;
    std::string cause;
  };
  Peer peer([](const HttpRequest&, HttpResponder& out) { out.reply(200, "text/plain", "x"); });
  std::vector<Case> cases = {
      {"no URL", [](Request& r) { r.url = Url(); }, "the request has no URL"},
      {"line break in a header",
       [](Request& r) {
         // Sent as written, this value would become two header lines, X-A: 1 and X-B: 2. The
         // expected cause names the header but does not repeat its value.
         r.headers = {{"X-A", "1\r\nX-B: 2"}};
       },
       "header X-A is not allowed"},
      {"bad header name",
       [](Request& r) {
         r.headers = {{"X A", "1"}};
       },
       "header X A is not allowed"},
      {"bad method", [](Request& r) { r.method = "GET /x"; }, "the method is not a token"},
  };
  // Each case starts from a fresh working request and spoils one field, so the cause can come from
  // that field alone.
  for (const auto& c : cases) {
    Request r = peer.request("/x");
    c.spoil(r);
    Outcome got = client.send(r);
    EXPECT_EQ(got.kind, Outcome::Kind::kInvalid) << c.name;
    EXPECT_EQ(got.cause, c.cause) << c.name;
  }
  // A scheme outside the request's own list is never spoken.
  Request wrong = peer.request("/x");
  wrong.schemes = "https";
  Outcome got = client.send(wrong);
  // The request is well formed, so this counts as an exchange without a response and not as
  // kInvalid. The wording is left open; only its presence is checked.
  EXPECT_EQ(got.kind, Outcome::Kind::kUnreachable);
  EXPECT_FALSE(got.cause.empty());
}

TEST(HttpClient, FollowsRedirectsOnlyWhenAsked) {
  Peer peer([](const HttpRequest& request, HttpResponder& out) {
    if (request.target == "/old")
      out.head(302, "text/plain", 0, {{"Location", "/new"}});
    else
      out.reply(200, "text/plain", "moved here");
  });
  Client client;
  Outcome plain = client.send(peer.request("/old"));
  ASSERT_TRUE(plain.completed()) << plain.cause;
  EXPECT_EQ(plain.status, 302);
  EXPECT_EQ(plain.header("location"), "/new");

  Request follow = peer.request("/old");
  // Three is a ceiling, not a count to reach: the chain here is one hop, and the Outcome then
  // shows the 200 of the last response in place of the 302.
  follow.max_redirects = 3;
  Outcome followed = client.send(follow);
  ASSERT_TRUE(followed.completed()) << followed.cause;
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "moved here");
}

TEST(HttpClient, CapsTheBodyWhetherDeclaredOrCounted) {
  Peer peer([](const HttpRequest& request, HttpResponder& out) {
    if (request.target == "/declared") {
      // Declares 5000 bytes against a cap of 4096 and sends none of them, so the client can only
      // refuse on the header.
      out.head(200, "text/plain", 5000);
      out.hold(std::chrono::seconds(5));
      return;
    }
    // No length is declared here, so the client has to count: four chunks make 4000 bytes, and the
    // fifth brings 5000, past 4096.
    out.head(200, "text/plain", std::nullopt);
    for (int i = 0; i < 8; ++i) out.chunk(std::string(1000, 'x'));
    out.finish_chunks();
  });
  Client client;
  for (const char* path : {"/declared", "/chunked"}) {
    Request r = peer.request(path);
    r.max_body_bytes = 4096;
    Outcome got = client.send(r);
    EXPECT_EQ(got.kind, Outcome::Kind::kTooLarge) << path;
    EXPECT_EQ(got.declared_too_large, std::string(path) == "/declared") << path;
    EXPECT_EQ(got.cause, "the reply is larger than 4 KiB") << path;
  }
  EXPECT_EQ(body_too_large_cause(kDefaultMaxBodyBytes), "the reply is larger than 64 MiB");
  EXPECT_EQ(line_too_long_cause(kDefaultMaxLineBytes), "a line of the reply is longer than 16 MiB");
}

TEST(HttpClient, EndsASilentExchangeAndOneOverItsTotalTime) {
  Peer peer([](const HttpRequest&, HttpResponder& out) {
    out.head(200, "text/plain", std::nullopt);
    out.chunk("first\n");
    // Held longer than either limit below, so the client's own clock ends the exchange. The status
    // has arrived by then, which makes the result kBroken and not kUnreachable.
    out.hold(std::chrono::seconds(10));
  });
  Client client;
  Request silent = peer.request("/x");
  silent.limits.silence = std::chrono::seconds(1);
  // Zero switches the total limit off, leaving silence as the one limit that can fire once
  // connected.
  silent.limits.total = std::chrono::milliseconds(0);
  std::string seen;
  Outcome got = client.stream_lines(silent, [&](std::string_view line) { return seen = line, true; });
  EXPECT_EQ(got.kind, Outcome::Kind::kBroken);
  EXPECT_EQ(got.cause, "no data arrived for 1 seconds");
  EXPECT_EQ(seen, "first");

  Request total = peer.request("/x");
  // Silence stays at its default of none, so the total limit ends this one. The cause is libcurl's
  // own text, hence the search for a fragment.
  total.limits.total = std::chrono::milliseconds(1500);
  got = client.send(total);
  EXPECT_EQ(got.kind, Outcome::Kind::kBroken);
  EXPECT_NE(got.cause.find("timed out"), std::string::npos) << got.cause;
}

TEST(HttpClient, StreamsLinesAndNamesAFailingStatus) {
  Peer peer([](const HttpRequest& request, HttpResponder& out) {
    if (request.target == "/fail") {
      out.reply(429, "application/json", "{\"error\":\"slow down\"}");
      return;
    }
    if (request.target == "/long") {
      out.head(200, "text/plain", std::nullopt);
      // 4000 bytes without a line break: the unfinished line passes the cap of 2500 with the third
      // chunk, before any line could be handed on.
      for (int i = 0; i < 4; ++i) out.chunk(std::string(1000, 'y'));
      out.finish_chunks();
      return;
    }
    out.head(200, "text/event-stream", std::nullopt);
    // The chunks are cut across the lines on purpose: "da" and "ta: b" must join into one line,
    // \r\n and \n both end a line, the empty line between them is kept, and "tail" comes out at
    // the end of the body without a terminator.
    out.chunk("data: a\r\n\nda");
    out.chunk("ta: b\n");
    out.chunk("tail");
    out.finish_chunks();
  });
  Client client;
  std::vector<std::string> lines;
  auto keep = [&](std::string_view line) { return lines.emplace_back(line), true; };
  Outcome got = client.stream_lines(peer.request("/sse"), keep);
  ASSERT_TRUE(got.completed()) << got.cause;
  EXPECT_EQ(lines, (std::vector<std::string>{"data: a", "", "data: b", "tail"}));

  lines.clear();
  got = client.stream_lines(peer.request("/fail"), keep);
  EXPECT_EQ(got.kind, Outcome::Kind::kBadStatus);
  EXPECT_EQ(got.status, 429);
  EXPECT_EQ(got.body, "{\"error\":\"slow down\"}");
  // The body of a failing status goes into the Outcome, not to the line receiver.
  EXPECT_TRUE(lines.empty());

  Request long_line = peer.request("/long");
  long_line.max_line_bytes = 2500;
  got = client.stream_lines(long_line, keep);
  EXPECT_EQ(got.kind, Outcome::Kind::kTooLarge);
  EXPECT_EQ(got.cause, "a line of the reply is longer than 2500 bytes");

  int taken = 0;
  // Answers true for the first line (1 < 2) and false for the second (2 < 2). The reply holds four
  // lines, so a count of 2 shows that none is handed on after the refusal.
  got = client.stream_lines(peer.request("/sse"), [&](std::string_view) { return ++taken < 2; });
  EXPECT_EQ(got.kind, Outcome::Kind::kStopped);
  EXPECT_EQ(taken, 2);
}

TEST(HttpClient, VerifiesCertificatesAgainstTheGivenAuthorityOnly) {
  FakeDownloadHost host;
  ASSERT_TRUE(host.ready());
  HostedArtifact file;
  file.bytes = "secure bytes";
  host.host("/file", file);
  Client client;
  Request r;
  r.url = std::move(Url::parse(host.base_url() + "/file").value());
  r.direct = true;
  r.ca_bundle = host.ca_bundle();
  Outcome trusted = client.send(r);
  ASSERT_TRUE(trusted.completed()) << trusted.cause;
  EXPECT_EQ(trusted.body, "secure bytes");

  // The system's trust store does not know the test's authority.
  r.ca_bundle.clear();
  // The same client sends both requests, so the connection opened under the test's authority must
  // not be reused for this one. Verification fails before any response, hence kUnreachable.
  Outcome untrusted = client.send(r);
  EXPECT_EQ(untrusted.kind, Outcome::Kind::kUnreachable);
  EXPECT_FALSE(untrusted.cause.empty());
}

TEST(HttpStatus, ReadsStatusLinesAndNamesCodes) {
  struct Case {
    std::string_view line;
    std::optional<long> code;
  };
  // The rejected lines are a code of two digits, a code with a letter in it, and an ordinary
  // header.
  for (const auto& c : std::vector<Case>{{"HTTP/1.1 404 Not Found\r\n", 404},
                                         {"HTTP/2 200\r\n", 200},
                                         {"HTTP/1.1 20", std::nullopt},
                                         {"HTTP/1.1 2x0 OK", std::nullopt},
                                         {"Content-Type: text/plain", std::nullopt}})
    EXPECT_EQ(read_status_line(c.line), c.code) << c.line;
  EXPECT_EQ(status_with_reason(404), "404 Not Found");
  EXPECT_EQ(status_with_reason(599), "599 <unknown status code>");
}

TEST(HttpUrl, ParsesPartsAndReplacesThePath) {
  auto url = Url::parse("HTTP://LocalHost:8080/a/b?x=1");
  ASSERT_TRUE(url.ok()) << url.error();
  EXPECT_EQ(url->scheme(), "http");
  EXPECT_EQ(url->host(), "localhost");
  EXPECT_EQ(url->port(), 8080);
  EXPECT_EQ(url->path(), "/a/b");
  auto moved = url->with_path("/api/tags");
  ASSERT_TRUE(moved.ok());
  // Only the path is replaced: the port and the query x=1 carry over, and the scheme comes out in
  // lower case.
  EXPECT_EQ(moved->text(), "http://LocalHost:8080/api/tags?x=1");  // the host as written
  Url copy = *moved;
  EXPECT_EQ(copy.text(), moved->text());
  EXPECT_EQ(Url::parse("https://example.com")->port(), 443);
  EXPECT_EQ(Url::parse("http://").error(), kUrlWithoutHost);
  EXPECT_FALSE(Url::parse("not a url").ok());
}

}  // namespace
}  // namespace tavorin::http
