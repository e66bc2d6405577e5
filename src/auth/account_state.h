// The account state registered with the application at start-up: the in-memory
// session behind one lock, the one-permit gate that allows one browser sign-in at
// a time, and the slot through which a sign-in callback reaches the waiting
// sign-in.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "common/app.h"
#include "common/result.h"

namespace tavorin::auth {

class AccountState {
 public:
  // Hands a sign-in callback link to the pending browser sign-in; dropped when
  // no sign-in waits.
  void deliver_callback(const std::string& link);
  // Starts waiting for a callback; false when another sign-in already waits.
  bool begin_sign_in();
  void end_sign_in();
  bool sign_in_pending();

 private:
  std::mutex mutex_;
  bool sign_in_waiting_ = false;
  std::optional<std::string> pending_callback_;
};

// Builds and registers the account state, listens for "deep-link://new-url" and
// hands the links present at launch to the pending sign-in slot. Main thread.
Status init_auth(App& app);

}  // namespace tavorin::auth
