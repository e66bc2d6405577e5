/*
 * Lets one process per user own a lock file and turns later launches into messages to it. The
 * winner of the lock replaces the socket file and listens; a loser connects, sends one JSON line
 * with its arguments and folder, and waits for "ok". Hand-overs are read either by a direct
 * accept_hand_over() call or by the background thread, which uses the same method. The descriptors
 * live in the object, and release() takes them down in a fixed order, with the lock last.
 */
#include "lib/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "common/app_folders.h"
#include "common/json.h"

namespace tavorin::lib {
namespace {

constexpr size_t kMaxHandOverBytes = 64 * 1024;
// Covers the whole message, not a single read, so a slow sender cannot hold the accepting thread
// longer by trickling bytes.
constexpr int kReadDeadlineMs = 2000;

// On success the caller owns the descriptor and must close it. The zeroed address and the copy of
// at most size - 1 bytes keep the path terminated.
Result<int> connect_to(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // The text is taken before close(), which may change errno.
    std::string error = std::strerror(errno);
    close(fd);
    return fail("connect: " + error);
  }
  return fd;
}

// Reads until a line feed, the size limit or the deadline.
std::optional<std::string> read_line(int fd, size_t limit, int deadline_ms) {
  std::string data;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  char buffer[4096];
  while (data.find('\n') == std::string::npos) {
    // Recomputed on each pass against one fixed deadline: with 2000 ms allowed and data arriving
    // after 1500, the next poll waits at most 500. An interrupted poll or read comes back here
    // too.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of input or a read error leaves the loop; without a line feed in the data the result is
    // nullopt, so a cut-off message is not taken for a whole one.
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
    // Checked after appending, so data may pass the limit by up to one buffer before it is
    // refused, even if the line feed has already arrived.
    if (data.size() > limit) return std::nullopt;
  }
  auto eol = data.find('\n');
  if (eol == std::string::npos) return std::nullopt;
  return data.substr(0, eol);
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // send() may take just a part, hence the running offset. MSG_NOSIGNAL turns a closed peer into
    // an error return; otherwise SIGPIPE could end the process.
    ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Result<std::string> SingleInstance::runtime_dir() {
  std::string base = app_runtime_folder().string();
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
    return fail("Could not create runtime directory: " + std::string(std::strerror(errno)));
  struct stat st {};
  // An existing folder passes mkdir with EEXIST, so its owner and mode are checked here. lstat
  // does not follow a symbolic link, which therefore fails S_ISDIR. Mode 0700 & 077 is 0 and
  // passes; 0750 leaves 050 and is refused.
  if (lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
    return fail("Runtime directory " + base + " is not a private folder of this user.");
  return base;
}

// Descriptors are stored in self as soon as they are opened, so after a failure in the primary
// branch release() or the destructor still closes them.
Result<SingleInstance::Role> SingleInstance::acquire(SingleInstance& self, const std::vector<std::string>& argv) {
  TAVORIN_TRY(std::string dir, runtime_dir());
  std::string lock_path = dir + "/instance.lock";
  self.socket_path_ = dir + "/instance.sock";
  self.lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (self.lock_fd_ < 0) return fail("Could not open instance lock: " + std::string(std::strerror(errno)));

  // The kernel drops this lock when the last descriptor for it closes, even after a crash, so a
  // leftover lock file does not block the next start.
  if (flock(self.lock_fd_, LOCK_EX | LOCK_NB) == 0) {
    // A socket file left by a crash would make bind() fail with "address in use". Removing it is
    // right only while holding the lock, which shows that no other primary is using it.
    unlink(self.socket_path_.c_str());
    // Non-blocking, so accept_hand_over() returns at once when no connection is pending.
    self.listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, self.socket_path_.c_str(), sizeof(addr.sun_path) - 1);
    if (self.listen_fd_ < 0 || bind(self.listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(self.listen_fd_, 8) != 0)
      return fail("Could not listen for later launches: " + std::string(std::strerror(errno)));
    return Role::kPrimary;
  }

  // Another instance holds the lock; it may not listen yet, so connecting is
  // retried briefly. A message once written is never sent again: the running
  // instance may already have taken it, and a link must arrive only once.
  close(self.lock_fd_);
  self.lock_fd_ = -1;
  Json message{{"argv", argv}, {"cwd", std::filesystem::current_path().string()}};
  // The line feed is the end mark read_line waits for; JSON escapes any line feed inside an
  // argument.
  std::string text = dump_json(message) + "\n";
  std::string last_error;
  // Up to 40 tries with 50 ms between them, about two seconds for the primary to get from its lock
  // to listen().
  for (int attempt = 0; attempt < 40; ++attempt) {
    auto fd = connect_to(self.socket_path_);
    if (!fd) {
      last_error = fd.error();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    bool sent = write_all(*fd, text);
    // Ten seconds outlast the two the receiver allows for reading. A failure from here on returns
    // instead of retrying.
    auto ack = sent ? read_line(*fd, 16, 10000) : std::nullopt;
    close(*fd);
    if (ack && *ack == "ok") return Role::kHandedOver;
    return fail("Could not reach the running instance: no acknowledgement");
  }
  return fail("Could not reach the running instance: " + last_error);
}

// Leaves listen_fd_ at -1 and the socket path empty, so release() has just the lock to close. An
// acquire() elsewhere meanwhile finds the lock taken, runs out of connection attempts and fails.
Status SingleInstance::lock_exclusively(SingleInstance& self) {
  TAVORIN_TRY(std::string dir, runtime_dir());
  std::string lock_path = dir + "/instance.lock";
  self.lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (self.lock_fd_ < 0) return fail("Could not open instance lock: " + std::string(std::strerror(errno)));
  if (flock(self.lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    close(self.lock_fd_);
    self.lock_fd_ = -1;
    return fail(kProfileInUse);
  }
  return ok_status();
}

// Does nothing without a listening socket or while a thread already exists. `deliver` must not
// call release(), which would make the thread join itself.
void SingleInstance::accept_in_background(std::function<void(HandOver)> deliver) {
  if (listen_fd_ < 0 || acceptor_.joinable()) return;
  stopping_ = false;
  // A short poll instead of an endless one: closing a socket does not wake a
  // thread that polls it, so release() sets the flag and joins.
  acceptor_ = std::thread([this, deliver = std::move(deliver)] {
    while (!stopping_) {
      pollfd p{listen_fd_, POLLIN, 0};
      int ready = poll(&p, 1, 200);
      if (ready < 0 && errno != EINTR) return;
      if (ready > 0 && (p.revents & POLLIN))
        if (auto hand_over = accept_hand_over()) deliver(std::move(*hand_over));
    }
  });
}

std::optional<HandOver> SingleInstance::accept_hand_over() {
  int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<HandOver> result;
  ucred peer{};
  socklen_t len = sizeof peer;
  // The kernel supplies the peer's user id, so the sender cannot state a false one in its message.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == getuid()) {
    if (auto line = read_line(fd, kMaxHandOverBytes, kReadDeadlineMs)) {
      auto parsed = parse_json(*line);
      Json message = parsed ? std::move(*parsed) : Json();
      if (message.is_object() && message.contains("argv") && message["argv"].is_array()) {
        HandOver hand_over;
        // One argument that is not text rejects the whole message, so no shortened argument list
        // is passed on. The sender then gets no "ok" and reports a failure.
        bool valid = true;
        for (const auto& arg : message["argv"]) {
          if (!arg.is_string())
            valid = false;
          else
            hand_over.argv.push_back(arg.get<std::string>());
        }
        if (message.contains("cwd") && message["cwd"].is_string()) hand_over.cwd = message["cwd"].get<std::string>();
        if (valid) {
          // Sent before the caller sees the hand-over, so the later launch does not wait for
          // whatever `deliver` does with it.
          write_all(fd, "ok\n");
          result = std::move(hand_over);
        }
      }
    }
  }
  close(fd);
  return result;
}

// The thread is joined first because it still uses listen_fd_; that takes up to one 200 ms poll,
// or longer during a hand-over. The lock goes last: once it is free a new primary may bind the
// same path, and a later unlink would remove its socket. Descriptors reset to -1 make a second
// call harmless, as when the destructor follows.
void SingleInstance::release() {
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    listen_fd_ = -1;
    unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) {
    close(lock_fd_);
    lock_fd_ = -1;
  }
}

SingleInstance::~SingleInstance() { release(); }

}  // namespace tavorin::lib
