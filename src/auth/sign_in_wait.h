// Where a waiting browser sign-in receives its outcome: the loopback server,
// a tavorin: link, a cancel or a newer sign-in each deliver into it, and the
// first delivery is the one the sign-in sees.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "auth/loopback_server.h"

namespace tavorin::auth {

inline constexpr std::chrono::seconds kSignInTimeLimit{300};

class SignInWait {
 public:
  // False when an outcome was already delivered; this one is dropped.
  bool deliver(CallbackOutcome outcome);
  // The first outcome, or Timeout when `limit` passes first (monotonic clock).
  CallbackOutcome wait(std::chrono::steady_clock::duration limit = kSignInTimeLimit);

 private:
  std::mutex mutex_;
  std::condition_variable delivered_;
  std::optional<CallbackOutcome> outcome_;
};

}  // namespace tavorin::auth
