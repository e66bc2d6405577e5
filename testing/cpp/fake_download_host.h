// A loopback HTTPS stand-in for the vendor's download host, with a certificate
// authority made for the test by the openssl tool. The app is pointed at it with
// the test-only download settings (host and CA bundle) from the environment.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/cpp/loopback_http_server.h"

namespace tavorin::testing::fakes {

struct HostedArtifact {
  int status = 200;
  std::string bytes;
  // Announce this Content-Length instead, and hold the body back until the
  // client has gone (or the host stops); nothing of it is then sent.
  std::optional<uint64_t> declared_length = std::nullopt;
  // Redirect to another path of this host.
  std::optional<std::string> redirect_to = std::nullopt;
  // Send the body in chunks, announcing no Content-Length.
  bool chunked = false;
  // Announce the whole length but close the connection after this many bytes.
  std::optional<size_t> cut_after = std::nullopt;
  // Send the body in pieces of this size with this pause after each one.
  size_t piece_bytes = 64 * 1024;
  std::chrono::milliseconds pause{0};
};

class FakeDownloadHost {
 public:
  FakeDownloadHost();
  ~FakeDownloadHost();

  bool ready() const { return port_ > 0; }
  std::string base_url() const;  // "https://127.0.0.1:<port>"
  std::string ca_bundle() const { return (dir_ / "ca.pem").string(); }
  void host(const std::string& path, HostedArtifact artifact);
  // Requests received, by path.
  std::vector<std::string> requested_paths();
  // The User-Agent header of each request received ("" when it had none).
  std::vector<std::string> user_agents();

 private:
  void serve(const HttpRequest& request, HttpResponder& out);
  std::filesystem::path dir_;
  std::mutex mutex_;
  std::map<std::string, HostedArtifact> artifacts_;
  std::vector<std::string> requests_;
  std::vector<std::string> user_agents_;
  std::unique_ptr<LoopbackHttpServer> server_;  // last: stops before the state above goes
  int port_ = 0;
};

// A gzip-compressed tar archive of the given entries (name to content; a name
// ending in "/" is a folder, content "->target" makes a symbolic link), built
// with libarchive. Files whose name contains "bin/" are executable.
std::string make_tar_gz(const std::vector<std::pair<std::string, std::string>>& entries);
// The same as a zstd-compressed tar archive, the vendor's current release format.
std::string make_tar_zst(const std::vector<std::pair<std::string, std::string>>& entries);

// Lower-case hex SHA-256 of the bytes.
std::string sha256_hex(const std::string& bytes);

}  // namespace tavorin::testing::fakes
