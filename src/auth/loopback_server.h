// The loopback server a browser sign-in listens on: 127.0.0.1 at a port the
// system chooses, serving "/cb" and nothing else.
//
// It knows the state it waits for. A request to "/cb" (any method) whose code
// is present and whose state matches delivers the callback; one without a code
// or state, or with another state, delivers InvalidCallback or InvalidState.
// Either way only the first such request delivers. Connections are served
// concurrently and one that idles or closes without a request is ignored, so a
// browser's speculative connections cannot end the sign-in. Any other path
// answers 404. Destroying the server closes the port.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "auth/auth_error.h"
#include "auth/login_callback.h"

namespace httplib {
class Server;
}

namespace tavorin::auth {

using CallbackOutcome = AuthResult<LoginCallback>;
using CallbackSink = std::function<void(CallbackOutcome)>;

class LoopbackServer {
 public:
  // Listening, or Message "Could not bind loopback callback: " and the cause.
  // `deliver` is called at most once, on a server thread.
  static AuthResult<std::unique_ptr<LoopbackServer>> start(std::string expected_state, CallbackSink deliver);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:" + port + "/cb"
  std::string redirect_uri() const;

 private:
  LoopbackServer(std::string expected_state, CallbackSink deliver);
  void deliver_once(CallbackOutcome outcome);

  std::string expected_state_;
  std::mutex deliver_mutex_;
  CallbackSink deliver_;  // emptied by the first delivery
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::atomic<bool> listen_returned_{false};
  std::thread listener_;
};

// The result page: "Sign-in complete" when `complete`, else "Sign-in unavailable".
std::string render_callback_page(bool complete);

}  // namespace tavorin::auth
