#include "auth/account_state.h"

#include <memory>

#include "common/deep_links.h"

namespace tavorin::auth {

void AccountState::deliver_callback(const std::string& link) {
  std::lock_guard lock(mutex_);
  if (sign_in_waiting_) pending_callback_ = link;
}

bool AccountState::begin_sign_in() {
  std::lock_guard lock(mutex_);
  if (sign_in_waiting_) return false;
  sign_in_waiting_ = true;
  pending_callback_.reset();
  return true;
}

void AccountState::end_sign_in() {
  std::lock_guard lock(mutex_);
  sign_in_waiting_ = false;
  pending_callback_.reset();
}

bool AccountState::sign_in_pending() {
  std::lock_guard lock(mutex_);
  return sign_in_waiting_;
}

Status init_auth(App& app) {
  auto state = std::make_shared<AccountState>();
  app.manage(state);
  std::weak_ptr<AccountState> weak = state;
  app.listen(kDeepLinkEvent, [weak](const Json& payload) {
    auto account = weak.lock();
    if (!account || !payload.is_array()) return;
    for (const auto& link : payload)
      if (link.is_string()) account->deliver_callback(link.get<std::string>());
  });
  for (const auto& link : app.current_links()) state->deliver_callback(link);
  return ok_status();
}

}  // namespace tavorin::auth
