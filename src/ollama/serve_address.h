// Where a started `ollama serve` listens, and who else holds that address.
//
// A restart only succeeds once the new server answers; when another user's
// server (a system service) or a program this app does not end still listens
// there, the new server cannot bind, and the restart says who holds the port.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace tavorin::ollama {

struct ServeAddress {
  std::string host;  // "127.0.0.1", "::1", ...
  int port = 11434;
  // "127.0.0.1:11434" or "[::1]:11434".
  std::string text() const;
  // "http://" + text().
  std::string base_url() const;
};

// The address of an OLLAMA_HOST value ("127.0.0.1:11434", "http://localhost:9",
// "[::1]", ...): scheme dropped, "localhost" read as 127.0.0.1, port 11434 when
// none is given. Nullopt for a value that names no address.
std::optional<ServeAddress> parse_serve_address(std::string_view ollama_host);

// Who listens on an address.
struct PortHolder {
  std::optional<uid_t> uid;
  std::optional<pid_t> pid;  // known when the process is visible to this user
  std::optional<std::string> exe;
};

// Nullopt when the address can be bound (nobody holds it); otherwise what can
// be learnt of the listener from /proc.
std::optional<PortHolder> find_port_holder(const ServeAddress& address);

// The cause sentence for a held address, e.g. "127.0.0.1:11434 is held by a
// server of the user "ollama" (such as a system service), which this app
// cannot end; stop it, then restart again."
std::string describe_port_holder(const ServeAddress& address, const PortHolder& holder);

}  // namespace tavorin::ollama
