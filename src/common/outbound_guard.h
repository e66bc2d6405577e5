// Which peers a request for an address that came from outside (a feed, an
// article link, a page's canonical link) may connect to: public internet hosts
// only. Loopback, private, shared, link-local, multicast and reserved addresses,
// in IPv4 and in every IPv6 form that carries an IPv4 address, are refused, so
// such an address can never reach the local Ollama API, a router's page or the
// sign-in callback server.
//
// The check is made on the address a connection is actually opened to (the HTTP
// client calls it when libcurl opens the socket), so a name that resolves to a
// private address, a numeric spelling of one, or a redirect to one are all
// refused before a packet leaves. Behind a proxy the socket goes to the proxy,
// which the user chose; the target's own addresses are then resolved and
// checked before the request is sent.
//
// Tests admit their loopback fakes by exact "address:port" through the setting
// TAVORIN_FETCH_ADMITTED_PEERS (comma-separated, IPv6 in brackets); it is empty
// unless set.
#pragma once

#include <sys/socket.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::http {

inline constexpr char kAdmittedPeersVariable[] = "TAVORIN_FETCH_ADMITTED_PEERS";

// True for an address of the public internet; false for the refused ranges and
// for text that is no numeric IPv4 or IPv6 address.
bool is_public_address(std::string_view numeric_address);

// "127.0.0.1:8080", "[::1]:443"; empty for another family.
std::string peer_text(const sockaddr* address);

// Nullopt when a connection to `address` may be opened; otherwise the cause
// ("127.0.0.2:80 is not a public internet address").
std::optional<std::string> refused_peer(const sockaddr* address, const std::vector<std::string>& admitted);

// The admitted peers of the environment's setting.
std::vector<std::string> admitted_peers_from_environment();

// The proxy the environment names for a request with this scheme to this host
// (http_proxy for http; https_proxy or HTTPS_PROXY for https; else all_proxy or
// ALL_PROXY), unless no_proxy or NO_PROXY covers the host ("*", the host itself,
// or a domain it lies in). Nullopt: a direct connection.
std::optional<std::string> environment_proxy(std::string_view scheme, std::string_view host);

}  // namespace tavorin::http
