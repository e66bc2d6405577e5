/*
 * Checks three decisions against tables and hand-built socket addresses: which numeric addresses
 * count as public, which peers a connection may be opened to, and which proxy the environment
 * names for a request. The first two tests need no process state. The proxy test rewrites the
 * process environment for each row, so its rows depend on the clearing step that runs before them.
 */
#include "common/outbound_guard.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>

namespace tavorin::http {
namespace {

TEST(OutboundGuard, ClassifiesAddresses) {
  struct Case {
    const char* address;
    bool is_public;
  } cases[] = {
      {"93.184.216.34", true},
      {"8.8.8.8", true},
      {"2606:4700::1111", true},
      {"172.32.0.1", true},
      {"100.128.0.1", true},
      {"169.255.0.1", true},
      {"127.0.0.1", false},
      {"127.255.255.254", false},
      {"0.0.0.0", false},
      {"0.1.2.3", false},
      {"10.0.0.1", false},
      {"172.16.0.1", false},
      {"172.31.255.255", false},
      {"192.168.1.1", false},
      {"169.254.169.254", false},
      {"100.64.0.1", false},
      {"100.127.255.255", false},
      {"224.0.0.1", false},
      {"239.255.255.250", false},
      {"255.255.255.255", false},
      {"240.0.0.1", false},
      {"::", false},
      {"::1", false},
      {"fc00::1", false},
      {"fd12:3456::1", false},
      {"fe80::1", false},
      {"febf::1", false},
      {"fec0::1", false},
      {"ff02::1", false},
      {"::ffff:10.0.0.1", false},
      {"::ffff:127.0.0.1", false},
      {"::ffff:8.8.8.8", true},
      {"::127.0.0.1", false},
      {"64:ff9b::a00:1", false},
      {"64:ff9b::808:808", true},
      {"2002:c0a8:101::1", false},
      {"2002:808:808::1", true},
      {"example.com", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_public_address(c.address), c.is_public) << c.address;
}

TEST(OutboundGuard, AdmitsOnlyTheExactListedPeer) {
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  // The structure holds the port in network byte order. Without htons a little-endian machine
  // would read 8080 (0x1f90) back as 36895 (0x901f), and no listed peer would match.
  v4.sin_port = htons(8080);
  inet_pton(AF_INET, "127.0.0.1", &v4.sin_addr);
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(8080);
  inet_pton(AF_INET6, "::1", &v6.sin6_addr);
  const auto* a4 = reinterpret_cast<const sockaddr*>(&v4);
  const auto* a6 = reinterpret_cast<const sockaddr*>(&v6);

  EXPECT_EQ(refused_peer(a4, {"127.0.0.1:8080"}), std::nullopt);
  EXPECT_EQ(refused_peer(a6, {"[::1]:8080"}), std::nullopt);
  // Neither entry matches as a whole: the first has the right address with another port, the
  // second the right port with another address.
  EXPECT_EQ(refused_peer(a4, {"127.0.0.1:8081", "[::1]:8080"}), "127.0.0.1:8080 is not a public internet address");
  EXPECT_EQ(refused_peer(a6, {"127.0.0.1:8080"}), "[::1]:8080 is not a public internet address");
  // a4 still points at v4, so only the address changes here; a public peer passes with an empty
  // list.
  inet_pton(AF_INET, "1.1.1.1", &v4.sin_addr);
  EXPECT_EQ(refused_peer(a4, {}), std::nullopt);
}

TEST(OutboundGuard, ReadsTheEnvironmentsProxyAsLibcurlDoes) {
  struct Case {
    const char* variable;
    const char* value;
    const char* no_proxy;
    const char* scheme;
    const char* host;
    std::optional<std::string> proxy;
  } cases[] = {
      {"http_proxy", "http://p:3128", nullptr, "http", "news.test", "http://p:3128"},
      {"HTTP_PROXY", "http://p:3128", nullptr, "http", "news.test", std::nullopt},
      {"http_proxy", "http://p:3128", nullptr, "https", "news.test", std::nullopt},
      {"HTTPS_PROXY", "http://p:3128", nullptr, "https", "news.test", "http://p:3128"},
      {"all_proxy", "socks5://p:1080", nullptr, "https", "news.test", "socks5://p:1080"},
      {"https_proxy", "http://p:3128", "*", "https", "news.test", std::nullopt},
      {"https_proxy", "http://p:3128", "other.test, .news.test", "https", "www.news.test", std::nullopt},
      {"https_proxy", "http://p:3128", "news.test", "https", "news.test", std::nullopt},
      {"https_proxy", "http://p:3128", "ews.test", "https", "news.test", "http://p:3128"},
  };
  const char* variables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                             "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
  for (const auto& c : cases) {
    // A variable set on the machine or left by the row before could decide the result, so each row
    // starts with none of them.
    for (const char* v : variables) unsetenv(v);
    setenv(c.variable, c.value, 1);
    if (c.no_proxy) setenv("no_proxy", c.no_proxy, 1);
    EXPECT_EQ(environment_proxy(c.scheme, c.host), c.proxy) << c.variable << " " << c.scheme << "://" << c.host;
  }
  for (const char* v : variables) unsetenv(v);
}

}  // namespace
}  // namespace tavorin::http
