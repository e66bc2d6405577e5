/*
 * Wraps a libcurl share handle through which requests reuse each other's open connections. The
 * handle is kept only once every option has been accepted; otherwise it is freed and native()
 * stays null. libcurl then calls the lock pair around its shared data, passing the pool back as
 * user data.
 */
#include "common/http_connection_pool.h"

#include "common/libcurl.h"

namespace tavorin::http {

ConnectionPool::ConnectionPool() {
  const Result<Libcurl>& libcurl = load_libcurl();
  if (!libcurl) return;
  CURLSH* share = libcurl->curl_share_init();
  if (!share) return;
  bool ok = libcurl->curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &ConnectionPool::lock) == CURLSHE_OK &&
            libcurl->curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &ConnectionPool::unlock) == CURLSHE_OK &&
            libcurl->curl_share_setopt(share, CURLSHOPT_USERDATA, this) == CURLSHE_OK &&
            libcurl->curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK;
  if (!ok) {
    libcurl->curl_share_cleanup(share);
    return;
  }
  share_ = share;
}

ConnectionPool::~ConnectionPool() {
  // Refused (and the handle kept) while a request still uses the pool.
  if (share_) load_libcurl()->curl_share_cleanup(static_cast<CURLSH*>(share_));
}

// Each kind of data has its own mutex; the access mode is ignored, so shared access locks
// exclusively too.
void ConnectionPool::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<ConnectionPool*>(self)->locks_[static_cast<size_t>(data)].lock();
}

void ConnectionPool::unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<ConnectionPool*>(self)->locks_[static_cast<size_t>(data)].unlock();
}

}  // namespace tavorin::http
