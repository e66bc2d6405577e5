// The fake hosted service (testing/node/fake-hosted-service.js) as a child
// process of a native test: started on a port the system chooses, driven
// through its control routes over HTTPS with its throw-away authority, and
// ended when the handle goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/json.h"

namespace tavorin::testing::fakes {

class FakeHostedService {
 public:
  FakeHostedService();
  ~FakeHostedService();
  FakeHostedService(const FakeHostedService&) = delete;
  FakeHostedService& operator=(const FakeHostedService&) = delete;

  bool running() const { return !web_base_.empty(); }
  const std::string& web_base() const { return web_base_; }  // "https://127.0.0.1:<port>/"
  const std::string& api_base() const { return api_base_; }  // web base + "v1/"
  const std::string& ca_bundle() const { return ca_bundle_; }

  // A control route ("sessions", "next", "tokens", ...) with a JSON body;
  // answers the route's JSON.
  Json control(const std::string& method, const std::string& route, const Json& body = nullptr);
  // A signed-in account's session as a sign-in leaves it: {refreshToken,
  // accessToken, answer}.
  Json seed_session(const Json& profile);
  // Scripts the next answer to a path ("/v1/auth/refresh"): status, body, drop,
  // delayMs, times, method.
  void next(const Json& script);
  // Every request outside the control routes so far: {method, target, headers, body}.
  std::vector<Json> requests();
  void clear_requests();
  // Polls the log until `done` holds, at most `limit`; answers the last log read.
  std::vector<Json> wait_for_requests(const std::function<bool(const std::vector<Json>&)>& done,
                                      std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  std::string web_base_, api_base_, ca_bundle_;
};

// The requests of the log to one path (query ignored).
std::vector<Json> requests_to(const std::vector<Json>& log, const std::string& path);

}  // namespace tavorin::testing::fakes
