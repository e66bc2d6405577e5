/*
 * Runs a loopback HTTPS server whose handler, serve(), looks up each request target among the
 * artifacts registered through host() and plays the answer that artifact describes. The artifacts
 * and the two request logs are shared by the test and the handler, so each access takes mutex_.
 * Artifacts may be added or replaced while the server runs. The free functions build release
 * archives in memory and the digests to go with them.
 */
#include "testing/cpp/fake_download_host.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include "testing/cpp/test_certificates.h"

namespace tavorin::testing::fakes {

namespace fs = std::filesystem;

FakeDownloadHost::FakeDownloadHost() {
  std::string pattern = (fs::temp_directory_path() / "tavorin-fake-host-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern names the real folder only after the call. On
  // this early return dir_ stays empty and port_ stays 0, which ready() reports.
  if (!mkdtemp(pattern.data())) return;
  dir_ = pattern;
  if (!make_test_certificates(dir_)) return;
  server_ = std::make_unique<LoopbackHttpServer>(
      "127.0.0.1", 0, [this](const HttpRequest& request, HttpResponder& out) { serve(request, out); },
      (dir_ / "server.pem").string(), (dir_ / "server.key").string());
  port_ = server_->port();
}

FakeDownloadHost::~FakeDownloadHost() {
  // The handler uses this object's members, so the server has to end before anything else is taken
  // down. The error_code overload below keeps remove_all from throwing out of a destructor.
  server_.reset();
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

void FakeDownloadHost::serve(const HttpRequest& request, HttpResponder& out) {
  HostedArtifact artifact;
  {
    // Held for the logging and the lookup only. The artifact is copied out, so a slow answer
    // doesn't block host() and a later host() call can't change it midway. Unknown paths are
    // logged too, and both logs keep the same order.
    std::lock_guard lock(mutex_);
    requests_.push_back(request.target);
    user_agents_.push_back(request.header("user-agent").value_or(""));
    auto it = artifacts_.find(request.target);
    if (it == artifacts_.end()) {
      out.reply(404, "text/plain", "missing");
      return;
    }
    artifact = it->second;
  }
  // The first matching case wins: redirect, then declared length, then chunked. cut_after counts
  // only in the plain case at the end.
  if (artifact.redirect_to) {
    out.head(artifact.status, "text/plain", 0, {{"Location", base_url() + *artifact.redirect_to}});
    return;
  }
  if (artifact.declared_length) {
    // Announce the length, then send nothing while the client is there.
    if (out.head(artifact.status, "application/octet-stream", *artifact.declared_length))
      out.hold(std::chrono::seconds(5));
    return;
  }
  if (artifact.chunked) {
    if (!out.head(artifact.status, "application/octet-stream", std::nullopt)) return;
    // piece_bytes is the step, so it must be above 0. At the default of 65536, a body of 150000
    // bytes goes out as 65536, 65536 and 18928.
    for (size_t at = 0; at < artifact.bytes.size(); at += artifact.piece_bytes) {
      if (!out.chunk(std::string_view(artifact.bytes).substr(at, artifact.piece_bytes))) return;
      if (artifact.pause.count() > 0 && !out.hold(artifact.pause)) return;
    }
    out.finish_chunks();
    return;
  }
  if (!out.head(artifact.status, "application/octet-stream", artifact.bytes.size())) return;
  // The head has already announced the full size. With 100 bytes and cut_after 30 the client is
  // promised 100 and gets 30; a cut_after of 500 is capped to 100.
  size_t end = std::min(artifact.cut_after.value_or(artifact.bytes.size()), artifact.bytes.size());
  for (size_t at = 0; at < end; at += artifact.piece_bytes) {
    if (!out.write(std::string_view(artifact.bytes).substr(at, std::min(artifact.piece_bytes, end - at)))) return;
    if (artifact.pause.count() > 0 && !out.hold(artifact.pause)) return;
  }
}

std::string FakeDownloadHost::base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }

void FakeDownloadHost::host(const std::string& path, HostedArtifact artifact) {
  std::lock_guard lock(mutex_);
  artifacts_[path] = std::move(artifact);
}

std::vector<std::string> FakeDownloadHost::requested_paths() {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> FakeDownloadHost::user_agents() {
  std::lock_guard lock(mutex_);
  return user_agents_;
}

namespace {

std::string make_tar(const std::vector<std::pair<std::string, std::string>>& entries, bool zstd) {
  std::string out;
  archive* a = archive_write_new();
  if (zstd)
    archive_write_add_filter_zstd(a);
  else
    archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  // No zero padding after the compressed stream, as the zstd tool writes it.
  archive_write_set_bytes_in_last_block(a, 1);
  // libarchive hands compressed blocks to this callback, which must return the number of bytes it
  // took. It writes through the address of out, so out has to outlive the archive handle.
  archive_write_open(
      a, &out, nullptr,
      [](archive*, void* user, const void* buffer, size_t length) -> la_ssize_t {
        static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), length);
        return static_cast<la_ssize_t>(length);
      },
      nullptr);
  for (const auto& [name, content] : entries) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    if (!name.empty() && name.back() == '/') {
      archive_entry_set_filetype(e, AE_IFDIR);
      archive_entry_set_perm(e, 0755);
    } else if (content.rfind("->", 0) == 0) {
      archive_entry_set_filetype(e, AE_IFLNK);
      archive_entry_set_symlink(e, content.substr(2).c_str());
      archive_entry_set_perm(e, 0777);
    } else {
      archive_entry_set_filetype(e, AE_IFREG);
      // 04755 is 0755 plus the set-user-ID bit, so an extractor meets a mode beyond the plain
      // permissions.
      archive_entry_set_perm(e, name.find("bin/") != std::string::npos ? 04755 : 0644);
      archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
    }
    archive_write_header(a, e);
    if (archive_entry_filetype(e) == AE_IFREG) archive_write_data(a, content.data(), content.size());
    archive_entry_free(e);
  }
  // Closing flushes the compressor and the end of the archive into out, which is incomplete until
  // then.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

}  // namespace

std::string make_tar_gz(const std::vector<std::pair<std::string, std::string>>& entries) {
  return make_tar(entries, false);
}

std::string make_tar_zst(const std::vector<std::pair<std::string, std::string>>& entries) {
  return make_tar(entries, true);
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
  static const char* d = "0123456789abcdef";
  std::string out;
  // SHA-256 fills 32 bytes, giving 64 characters, high half first: 0xAF becomes "af".
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(d[digest[i] >> 4]);
    out.push_back(d[digest[i] & 0xF]);
  }
  return out;
}

}  // namespace tavorin::testing::fakes
