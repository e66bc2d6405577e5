/*
 * Decides which network peers may be connected to and which proxy the environment asks for.
 * Addresses, given as text or as a socket address, are reduced to bytes and tested against ranges
 * that are not public. refused_peer adds an exception list on top, matched by the exact text that
 * peer_text produces. The proxy lookup is separate and shares only the small text and environment
 * helpers.
 */
#include "common/outbound_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tavorin::http {
namespace {

bool in_v4(uint32_t address, uint32_t network, int prefix) {
  // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined.
  uint32_t mask = prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
  return (address & mask) == (network & mask);
}

constexpr uint32_t v4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

bool is_public_v4(uint32_t a) {
  struct Range {
    uint32_t network;
    int prefix;
  };
  static constexpr Range kRefused[] = {
      {v4(0, 0, 0, 0), 8},       // "this network", the unspecified address
      {v4(10, 0, 0, 0), 8},      // private
      {v4(100, 64, 0, 0), 10},   // shared address space (carrier NAT)
      {v4(127, 0, 0, 0), 8},     // loopback
      {v4(169, 254, 0, 0), 16},  // link-local, cloud metadata services
      {v4(172, 16, 0, 0), 12},   // private
      {v4(192, 168, 0, 0), 16},  // private
      {v4(224, 0, 0, 0), 4},     // multicast
      {v4(240, 0, 0, 0), 4},     // reserved, and the limited broadcast address
  };
  for (const Range& r : kRefused)
    if (in_v4(a, r.network, r.prefix)) return false;
  return true;
}

// Reads four bytes in network order, giving the same number on any host, whatever its byte order.
uint32_t v4_at(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Expects the 16 address bytes in network order. What no test below refuses counts as public.
bool is_public_v6(const uint8_t* b) {
  static constexpr uint8_t kZero[12] = {};
  static constexpr uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  static constexpr uint8_t kNat64[12] = {0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
  // Forms that carry an IPv4 address are judged by that address: mapped
  // (::ffff:a.b.c.d), the old compatible form (::a.b.c.d, which also covers ::
  // and ::1) and the well-known NAT64 prefix.
  if (std::memcmp(b, kMapped, 12) == 0 || std::memcmp(b, kNat64, 12) == 0) return is_public_v4(v4_at(b + 12));
  if (std::memcmp(b, kZero, 12) == 0) return false;
  if ((b[0] & 0xfe) == 0xfc) return false;                              // fc00::/7 unique local
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return false;              // fe80::/10 link-local
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return false;              // fec0::/10 old site-local
  if (b[0] == 0xff) return false;                                       // multicast
  if (b[0] == 0x20 && b[1] == 0x02) return is_public_v4(v4_at(b + 2));  // 6to4 2002:a.b.c.d::/48
  return true;
}

std::string trim(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(start, end - start + 1));
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Treats a variable set to an empty string as unset, which lets the callers fall through to the
// next name.
const char* nonempty_env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The upper-case list is read only when the lower-case one is unset or empty; the two are not
// merged.
bool no_proxy_covers(std::string_view host) {
  const char* list = nonempty_env("no_proxy");
  if (!list) list = nonempty_env("NO_PROXY");
  if (!list) return false;
  std::string bare = lower(std::string(host));
  // An IPv6 host may arrive in URL brackets, while list entries are compared without them.
  if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  std::string_view rest(list);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string entry = lower(trim(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (entry == "*") return true;
    // ".example.com" and "example.com" mean the same: the domain itself and its subdomains.
    if (!entry.empty() && entry.front() == '.') entry.erase(0, 1);
    if (entry.empty()) continue;
    if (bare == entry) return true;
    // The dot check keeps matches on label boundaries. With entry "example.com", "api.example.com"
    // has a dot at index 15 - 11 - 1 = 3 and matches; "badexample.com" has a "d" there and does
    // not.
    if (bare.size() > entry.size() && bare.compare(bare.size() - entry.size(), entry.size(), entry) == 0 &&
        bare[bare.size() - entry.size() - 1] == '.')
      return true;
  }
  return false;
}

}  // namespace

// Takes a bare numeric address. A host name, a bracketed address or one with a port fails both
// parses and is answered with false.
bool is_public_address(std::string_view numeric_address) {
  // inet_pton needs a terminated string, which a view does not promise.
  std::string text(numeric_address);
  uint8_t bytes[16];
  if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return is_public_v4(v4_at(bytes));
  if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) return is_public_v6(bytes);
  return false;
}

std::string peer_text(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {0};
  if (address->sa_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(address);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(a->sin_port));
  }
  if (address->sa_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(address);
    inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    return "[" + std::string(text) + "]:" + std::to_string(ntohs(a->sin6_port));
  }
  return "";
}

// An empty optional means the peer may be used; otherwise the string holds the reason for refusal.
std::optional<std::string> refused_peer(const sockaddr* address, const std::vector<std::string>& admitted) {
  std::string peer = peer_text(address);
  if (peer.empty()) return std::string("the connection is not to an internet address");
  if (std::find(admitted.begin(), admitted.end(), peer) != admitted.end()) return std::nullopt;
  bool is_public = false;
  if (address->sa_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(address);
    // The socket structure holds the address in network order, while the ranges are in host order.
    is_public = is_public_v4(ntohl(a->sin_addr.s_addr));
  } else {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(address);
    is_public = is_public_v6(a->sin6_addr.s6_addr);
  }
  if (is_public) return std::nullopt;
  return peer + " is not a public internet address";
}

// Splits on commas, trims blanks and drops empty entries, but does not check their form; a
// malformed entry simply matches no peer.
std::vector<std::string> admitted_peers_from_environment() {
  std::vector<std::string> out;
  const char* value = nonempty_env(kAdmittedPeersVariable);
  if (!value) return out;
  std::string_view rest(value);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string entry = trim(rest.substr(0, comma));
    if (!entry.empty()) out.push_back(entry);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return out;
}

// The scheme's own variable wins over the all_proxy pair, and lower case wins over upper case. The
// scheme is compared as written, so it must be in lower case.
std::optional<std::string> environment_proxy(std::string_view scheme, std::string_view host) {
  const char* proxy = nullptr;
  // Like libcurl: the upper-case HTTP_PROXY is never read, since a CGI
  // program's environment carries a request header under that name.
  if (scheme == "http") {
    proxy = nonempty_env("http_proxy");
  } else if (scheme == "https") {
    proxy = nonempty_env("https_proxy");
    if (!proxy) proxy = nonempty_env("HTTPS_PROXY");
  }
  if (!proxy) proxy = nonempty_env("all_proxy");
  if (!proxy) proxy = nonempty_env("ALL_PROXY");
  // The exclusion list applies to whichever variable supplied the proxy.
  if (!proxy || no_proxy_covers(host)) return std::nullopt;
  return std::string(proxy);
}

}  // namespace tavorin::http
