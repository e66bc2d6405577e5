// Connections kept open between requests, so that a request to a server asked a
// moment ago goes out on the open connection instead of connecting again.
//
// Requests share connections only when they name the same pool, and libcurl
// takes an open connection only for the same scheme, host and port (and checks
// that the server has not closed it). A pool is for peers whose every
// connection may serve every request, such as the local model server: requests
// whose connections are checked as they open (public peers only) must not name
// one.
#pragma once

#include <array>
#include <mutex>

#include <curl/curl.h>

namespace tavorin::http {

class ConnectionPool {
 public:
  ConnectionPool();
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // The libcurl share handle, or nullptr when libcurl could not make one (the
  // requests then connect each time, as without a pool).
  void* native() const { return share_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);

  void* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

}  // namespace tavorin::http
