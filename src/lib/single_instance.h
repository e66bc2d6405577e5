// One running instance per user: a lock file and a Unix socket in a private
// (0700) folder under $XDG_RUNTIME_DIR.
//
// The first process holds the lock and listens; a later launch connects, hands
// over its arguments and working directory, waits for the acknowledgement and
// exits 0 without touching storage. The listener accepts only peers of the same
// user (SO_PEERCRED) and bounded messages.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"

namespace tavorin::lib {

// What a process answers when it cannot take the instance lock and cannot hand
// over either (the headless runner).
inline constexpr const char* kProfileInUse =
    "Another Tavorin process is using this profile; end it before starting another.";

struct HandOver {
  std::vector<std::string> argv;
  std::string cwd;
};

class SingleInstance {
 public:
  enum class Role { kPrimary, kHandedOver };

  // Becomes the primary instance, or hands `argv` to the running one. A later
  // launch sends its message once: it retries only while it cannot connect.
  static Result<Role> acquire(SingleInstance& self, const std::vector<std::string>& argv);
  // Takes the same lock without listening (the headless runner, which has no
  // window to hand anything to); kProfileInUse when another process holds it.
  static Status lock_exclusively(SingleInstance& self);

  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  int listen_fd() const { return listen_fd_; }
  // Accepts one pending connection and reads its hand-over; nullopt for a peer of
  // another user, a malformed or oversized message, or no pending connection.
  std::optional<HandOver> accept_hand_over();
  // Accepts hand-overs on a thread of its own from now on, so a later launch is
  // acknowledged at once even while this process is still starting (a long
  // migration holds the main thread). `deliver` runs on that thread.
  void accept_in_background(std::function<void(HandOver)> deliver);
  // Gives up the lock and the socket (before a relaunch replaces this process).
  void release();

  // The private folder; created with mode 0700 and checked to be ours.
  static Result<std::string> runtime_dir();

 private:
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::string socket_path_;
  std::thread acceptor_;
  std::atomic<bool> stopping_{false};
};

}  // namespace tavorin::lib
