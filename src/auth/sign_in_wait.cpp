/*
 * Passes one outcome between threads: deliver fills an empty slot under the mutex, and wait tests
 * the slot itself, so an outcome delivered before the wait began is not missed.
 */
#include "auth/sign_in_wait.h"

namespace tavorin::auth {

bool SignInWait::deliver(CallbackOutcome outcome) {
  {
    std::lock_guard lock(mutex_);
    if (outcome_) return false;
    outcome_.emplace(std::move(outcome));
  }
  delivered_.notify_all();
  return true;
}

CallbackOutcome SignInWait::wait(std::chrono::steady_clock::duration limit) {
  std::unique_lock lock(mutex_);
  if (!delivered_.wait_for(lock, limit, [this] { return outcome_.has_value(); })) {
    return auth_error(AuthErrorKind::kTimeout);
  }
  return *outcome_;
}

}  // namespace tavorin::auth
