/*
 * Turns an OLLAMA_HOST value into an address and finds out who holds its port. A trial bind
 * decides whether the port is taken; only then are the kernel's socket tables searched for the
 * listener's user and inode, and the inode is matched to a process through /proc. Each step may
 * come up empty, so the final message is built from whatever was learnt.
 */
#include "ollama/serve_address.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tavorin::ollama {
namespace {

constexpr int kDefaultPort = 11434;

// Whether `address` can be bound right now, as the server would bind it
// (SO_REUSEADDR, so a socket of an ended server left in TIME_WAIT is no obstacle).
bool can_bind(const ServeAddress& address) {
  // The host is kept without port or brackets, so a colon can only come from an IPv6 address.
  bool v6 = address.host.find(':') != std::string::npos;
  int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // nothing can be learnt; let the server try
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  int rc;
  if (v6) {
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = htons(static_cast<uint16_t>(address.port));
    // A host that is not a numeric address cannot be tried here and counts as bindable, leaving
    // the error to the server.
    if (::inet_pton(AF_INET6, address.host.c_str(), &sa.sin6_addr) != 1) {
      ::close(fd);
      return true;
    }
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  } else {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(address.port));
    if (::inet_pton(AF_INET, address.host.c_str(), &sa.sin_addr) != 1) {
      ::close(fd);
      return true;
    }
    rc = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  }
  // Saved before close, which may overwrite errno.
  int err = errno;
  ::close(fd);
  // Only EADDRINUSE means the port is held; other errors, such as a missing permission, say
  // nothing about a holder.
  return rc == 0 || err != EADDRINUSE;
}

// What a table row tells about a listener; the inode is the key that leads on to the process.
struct Listener {
  uid_t uid;
  unsigned long inode;
};

// The first listening TCP socket on `port` in /proc/net/tcp or tcp6.
std::optional<Listener> listener_on(int port) {
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits;
      unsigned long uid = 0, timeout = 0, inode = 0;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
        continue;
      // The local column is hex "address:port": for "0100007F:2CAA" the part after the colon is
      // 0x2CAA, or 11434. Only the port is compared, not the address.
      auto colon = local.rfind(':');
      if (state != "0A" || colon == std::string::npos) continue;  // 0A: LISTEN
      if (std::strtol(local.c_str() + colon + 1, nullptr, 16) != port) continue;
      return Listener{static_cast<uid_t>(uid), inode};
    }
  }
  return std::nullopt;
}

// The process holding socket `inode`, among those whose descriptors this user may read.
std::optional<pid_t> process_with_socket(unsigned long inode) {
  // This is the text a socket's descriptor link in /proc/<pid>/fd resolves to.
  const std::string wanted = "socket:[" + std::to_string(inode) + "]";
  DIR* proc = ::opendir("/proc");
  if (!proc) return std::nullopt;
  std::optional<pid_t> found;
  while (!found) {
    dirent* entry = ::readdir(proc);
    if (!entry) break;
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    // Entries such as "self" or "net" are not whole numbers and so are not processes.
    if (!end || *end != '\0' || pid <= 0) continue;
    std::string fd_dir = std::string("/proc/") + entry->d_name + "/fd";
    DIR* fds = ::opendir(fd_dir.c_str());
    // Typically another user's process, or one that has just ended; the search goes on without it.
    if (!fds) continue;
    while (dirent* fd = ::readdir(fds)) {
      char target[128];
      std::string link = fd_dir + "/" + fd->d_name;
      ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
      if (n > 0 && std::string_view(target, static_cast<size_t>(n)) == wanted) {
        found = static_cast<pid_t>(pid);
        break;
      }
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return found;
}

std::optional<std::string> exe_of(pid_t pid) {
  char buffer[4096];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(n));
}

// The fallback is worded to fit the quoted place after "the user" in the message.
std::string user_name(uid_t uid) {
  if (const passwd* pw = ::getpwuid(uid); pw && pw->pw_name) return pw->pw_name;
  return "with id " + std::to_string(uid);
}

}  // namespace

// IPv6 hosts get their brackets back, or the port could not be told from the address.
std::string ServeAddress::text() const {
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return h + ":" + std::to_string(port);
}

std::string ServeAddress::base_url() const { return "http://" + text(); }

std::optional<ServeAddress> parse_serve_address(std::string_view value) {
  std::string text(value);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '/')) text.pop_back();
  for (std::string_view scheme : {"http://", "https://"})
    if (text.rfind(scheme, 0) == 0) text.erase(0, scheme.size());
  ServeAddress address;
  std::string port_text;
  // For "[::1]:8080" the bracket closes at index 4, giving host "::1" and rest ":8080". Anything
  // but a colon after the bracket is refused.
  if (!text.empty() && text[0] == '[') {
    auto close = text.find(']');
    if (close == std::string::npos) return std::nullopt;
    address.host = text.substr(1, close - 1);
    std::string rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return std::nullopt;
      port_text = rest.substr(1);
    }
  } else {
    // An IPv6 address without brackets is split at its first colon, so "::1" leaves an empty host
    // and is refused below.
    auto colon = text.find(':');
    address.host = text.substr(0, colon);
    if (colon != std::string::npos) port_text = text.substr(colon + 1);
  }
  if (address.host.empty()) return std::nullopt;
  if (address.host == "localhost") address.host = "127.0.0.1";
  address.port = kDefaultPort;
  // No port, or a colon with nothing after it, keeps the default.
  if (!port_text.empty()) {
    char* end = nullptr;
    long port = std::strtol(port_text.c_str(), &end, 10);
    if (!end || *end != '\0' || port <= 0 || port > 65535) return std::nullopt;
    address.port = static_cast<int>(port);
  }
  return address;
}

// No value means the port is not known to be held. A holder with no fields set means it is held by
// something that could not be identified.
std::optional<PortHolder> find_port_holder(const ServeAddress& address) {
  if (can_bind(address)) return std::nullopt;
  PortHolder holder;
  if (auto listener = listener_on(address.port)) {
    holder.uid = listener->uid;
    holder.pid = process_with_socket(listener->inode);
    if (holder.pid) holder.exe = exe_of(*holder.pid);
  }
  return holder;
}

std::string describe_port_holder(const ServeAddress& address, const PortHolder& holder) {
  std::string where = address.text() + " is held by ";
  // Checked before the pid, because a process of another user cannot be ended from here even if
  // its pid is known.
  if (holder.uid && *holder.uid != ::getuid())
    return where + "a server of the user \"" + user_name(*holder.uid) +
           "\" (such as a system service), which this app cannot end; stop it, then restart again.";
  if (holder.pid)
    return where + "another program (process " + std::to_string(*holder.pid) +
           (holder.exe ? ", " + *holder.exe : std::string()) +
           ") that this app did not start; stop it, then restart again.";
  return where + "another program that this app did not start; stop it, then restart again.";
}

}  // namespace tavorin::ollama
