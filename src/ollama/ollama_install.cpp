/*
 * Downloads the release archives that suit the detected GPU, checks them and swaps the unpacked
 * tree into the install folder. Settings come from build macros and the environment. The install
 * then runs in a fixed order: consent, URL checks, an expected digest for each archive, download
 * and comparison, unpacking into one shared staging folder, and the final move. Two scope-bound
 * helpers own the temporary file and the staging folder, so an early return cleans up after
 * itself. A refusal is a record with success false plus an audit line, while a download that
 * cannot be saved is an error.
 */
#include "ollama/ollama_install.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "common/random_name.h"
#include "ollama/archive_unpack.h"
#include "ollama/ollama_download.h"
#include "ollama/ollama_lifecycle.h"
#include "ollama/release_checksums.h"

// The release and, optionally, its digests are build settings (CMake cache
// entries); without a pinned digest the release's own checksum list decides.
#ifndef TAVORIN_OLLAMA_DOWNLOAD_BASE_DEFAULT
#define TAVORIN_OLLAMA_DOWNLOAD_BASE_DEFAULT "https://github.com"
#endif
#ifndef TAVORIN_OLLAMA_VERSION_DEFAULT
#define TAVORIN_OLLAMA_VERSION_DEFAULT "0.13.0"
#endif
#ifndef TAVORIN_OLLAMA_ARCHIVE_SHA256_DEFAULT
#define TAVORIN_OLLAMA_ARCHIVE_SHA256_DEFAULT ""
#endif
#ifndef TAVORIN_OLLAMA_ARCHIVE_SIZE_DEFAULT
// Zero leaves the size out of the check: the install compares sizes only when the pin's size is
// above zero.
#define TAVORIN_OLLAMA_ARCHIVE_SIZE_DEFAULT 0
#endif
#ifndef TAVORIN_OLLAMA_ROCM_ARCHIVE_SHA256_DEFAULT
#define TAVORIN_OLLAMA_ROCM_ARCHIVE_SHA256_DEFAULT ""
#endif
#ifndef TAVORIN_OLLAMA_ROCM_ARCHIVE_SIZE_DEFAULT
#define TAVORIN_OLLAMA_ROCM_ARCHIVE_SIZE_DEFAULT 0
#endif

namespace tavorin::ollama {
namespace {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset and gives the fallback.
std::string env_or(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

// The fallback serves an unset or empty variable; text that does not parse as a whole gives 0
// instead. For example "1200" gives 1200, while "12x" stops at the x and gives 0.
uint64_t env_size_or(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  // strtoull reports overflow through errno but does not reset it on success, so a stale value
  // would make a good number look bad.
  errno = 0;
  unsigned long long n = std::strtoull(v, &end, 10);
  return errno == 0 && end && *end == '\0' && v[0] != '-' ? n : 0;
}

// Needed because ArtifactPin::pinned() accepts lower-case hex only: a digest set in capitals would
// otherwise count as no pin at all. Changes A to Z and leaves other bytes alone.
std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Joins the whole record before writing it and flushes at once, so the line is out before the next
// install step begins.
void audit(const std::string& variant, const std::string& url, std::string_view result, const std::string& detail) {
  std::string line = std::string(kAuditPrefix) + "variant=" + variant + " url=" + url +
                     " result=" + std::string(result) + " detail=" + detail + "\n";
  std::cerr << line << std::flush;
}

// "a/b.tgz" gives "b.tgz"; a name without a slash comes back whole. This keeps directory parts out
// of the temporary file name.
std::string file_name_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A private folder (0700) holding one exclusively created file (0600); both are
// gone when this goes out of scope, whatever happened.
class PrivateDownloadFile {
 public:
  static Result<PrivateDownloadFile> create(const std::string& temp_dir, const std::string& artifact) {
    std::string pattern = temp_dir + "/tavorin-ollama-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer; afterwards the pattern holds the real folder name.
    if (!mkdtemp(pattern.data())) return fail(std::strerror(errno));
    PrivateDownloadFile file;
    // Set before the file is opened, so that if open fails the destructor still removes the folder
    // just made.
    file.dir_ = pattern;
    file.path_ = pattern + "/" + ollama_installer_temp_name(artifact);
    // O_EXCL fails if the name already exists, O_NOFOLLOW refuses a link in its place, and
    // O_CLOEXEC keeps the descriptor out of programs this process starts.
    file.fd_ = open(file.path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file.fd_ < 0) return fail(std::strerror(errno));
    return file;
  }
  PrivateDownloadFile(PrivateDownloadFile&& o) noexcept
      : dir_(std::move(o.dir_)), path_(std::move(o.path_)), fd_(o.fd_) {
    o.fd_ = -1;
    // Emptied by hand because a moved-from string has no guaranteed content; a leftover name would
    // let the old object delete the new owner's folder.
    o.dir_.clear();
  }
  ~PrivateDownloadFile() {
    if (fd_ >= 0) close(fd_);
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }
  int fd() const { return fd_; }

 private:
  PrivateDownloadFile() = default;
  std::string dir_, path_;
  int fd_ = -1;
};

// The fresh folder the archives are unpacked into, beside the install folder so
// it can be moved into place; removed unless it was moved.
class StagingFolder {
 public:
  static Result<StagingFolder> create(const std::string& install_dir) {
    std::error_code ec;
    fs::path parent = fs::path(install_dir).parent_path();
    // On a first install the parent may not exist yet; a parent that is already there is not an
    // error.
    fs::create_directories(parent, ec);
    if (ec) return fail(ec.message());
    std::string pattern = (parent / ".ollama-staging-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return fail(std::strerror(errno));
    StagingFolder folder;
    // libarchive refuses to write through any link on the path, so the
    // folder is named by its resolved path.
    folder.path_ = fs::canonical(pattern, ec).string();
    if (ec) {
      fs::remove_all(pattern, ec);
      return fail(ec.message());
    }
    return folder;
  }
  // The source must end up with an empty path, or its destructor would remove the folder the new
  // object now owns.
  StagingFolder(StagingFolder&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
  ~StagingFolder() {
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove_all(path_, ec);
    }
  }
  const std::string& path() const { return path_; }

  // Puts the folder at `install_dir`, swapping out a previous installation in
  // one step so a half-replaced folder is never seen.
  Status move_to(const std::string& install_dir) {
    std::error_code ec;
    if (fs::exists(install_dir, ec)) {
      // A plain rename cannot replace a folder that has content. RENAME_EXCHANGE swaps the two
      // names atomically and needs both to exist, which is why the first install takes the other
      // branch.
      if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, install_dir.c_str(), RENAME_EXCHANGE) != 0)
        return fail(std::strerror(errno));
      // path_ now names the previous installation, removed by the destructor.
      return ok_status();
    }
    if (rename(path_.c_str(), install_dir.c_str()) != 0) return fail(std::strerror(errno));
    // The folder now lives under its final name, so ownership ends here and the destructor has
    // nothing to remove.
    path_.clear();
    return ok_status();
  }

 private:
  StagingFolder() = default;
  std::string path_;
};

// Folders usually pass the X_OK test too, so the regular-file test is needed as well. stat follows
// links, so a link to an executable file counts.
bool is_executable_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Wraps a refusal as an ordinary result, so callers must look at `success` and not just at whether
// the Result holds a value.
InstallOutcome refused(const InstallerChoice& choice, std::string message) {
  return InstallOutcome{false, std::move(message), choice.variant};
}

}  // namespace

std::string checksum_list_failed_message(const std::string& version, const std::string& cause) {
  return "Could not fetch the checksum list of Ollama " + version + ": " + cause;
}

std::string missing_checksum_message(const std::string& version, const std::string& file) {
  return "The checksum list of Ollama " + version + " has no entry for " + file + ".";
}

bool ArtifactPin::pinned() const {
  if (sha256.size() != 64) return false;
  return sha256.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Starts with a slash because the download base has none at its end, and ends with one so a file
// name can be appended directly.
std::string ollama_release_path(const std::string& version) {
  return "/ollama/ollama/releases/download/v" + version + "/";
}

OllamaInstallSettings ollama_install_settings() {
  OllamaInstallSettings s;
  s.download_base = env_or("TAVORIN_OLLAMA_DOWNLOAD_BASE", TAVORIN_OLLAMA_DOWNLOAD_BASE_DEFAULT);
  while (!s.download_base.empty() && s.download_base.back() == '/') s.download_base.pop_back();
  // Unlike the settings around it, the version has no environment override.
  s.version = TAVORIN_OLLAMA_VERSION_DEFAULT;
  s.ca_bundle = env_or("TAVORIN_OLLAMA_DOWNLOAD_CA_BUNDLE", "");
  s.pins[std::string(kBaseArchive)] = {
      lower_ascii(env_or("TAVORIN_OLLAMA_ARCHIVE_SHA256", TAVORIN_OLLAMA_ARCHIVE_SHA256_DEFAULT)),
      env_size_or("TAVORIN_OLLAMA_ARCHIVE_SIZE", TAVORIN_OLLAMA_ARCHIVE_SIZE_DEFAULT)};
  s.pins[std::string(kRocmArchive)] = {
      lower_ascii(env_or("TAVORIN_OLLAMA_ROCM_ARCHIVE_SHA256", TAVORIN_OLLAMA_ROCM_ARCHIVE_SHA256_DEFAULT)),
      env_size_or("TAVORIN_OLLAMA_ROCM_ARCHIVE_SIZE", TAVORIN_OLLAMA_ROCM_ARCHIVE_SIZE_DEFAULT)};
  s.install_dir = ollama_install_dir();
  s.temp_dir = env_or("TMPDIR", "/tmp");
  return s;
}

InstallerChoice select_ollama_installer(const GpuDetection& gpu) {
  // Only "rocm" picks the second archive; an unset kind or another one such as "cuda" gets the
  // base archive alone.
  if (gpu.kind && *gpu.kind == "rocm")
    return {"linux-amd64-rocm", {std::string(kBaseArchive), std::string(kRocmArchive)}};
  return {"linux-amd64", {std::string(kBaseArchive)}};
}

std::string ollama_installer_temp_name(const std::string& artifact) {
  return "tavorin-ollama-" + random_uuid_v4() + "-" + file_name_of(artifact);
}

Result<InstallOutcome> install_ollama_with(bool confirmed, const GpuDetection& gpu,
                                           const OllamaInstallSettings& settings) {
  InstallerChoice choice = select_ollama_installer(gpu);
  std::string release = settings.download_base + ollama_release_path(settings.version);
  std::vector<std::string> urls;
  for (const auto& file : choice.artifacts) urls.push_back(release + file);

  // Comes before any network or disk work. The front URL exists because each variant lists at
  // least the base archive.
  if (!confirmed) {
    audit(choice.variant, urls.front(), "blocked", "missing unverified-download confirmation");
    return refused(choice, std::string(kConfirmationRequired));
  }
  std::string host = url_host(settings.download_base);
  // Checks the whole set before the first request, so a refused second URL cannot leave a first
  // archive already downloaded.
  for (const auto& url : urls) {
    if (auto ok = check_ollama_download_url(url, host, ollama_release_path(settings.version)); !ok) {
      audit(choice.variant, url, "blocked", ok.error());
      return refused(choice, ok.error());
    }
  }
  // The digest each archive must have: the build's pin, else the release's list.
  std::vector<std::string> expected(urls.size());
  std::optional<std::string> list;
  for (size_t i = 0; i < urls.size(); ++i) {
    auto pin = settings.pins.find(choice.artifacts[i]);
    if (pin != settings.pins.end() && pin->second.pinned()) {
      expected[i] = pin->second.sha256;
      continue;
    }
    std::string list_url = release + std::string(kChecksumListName);
    // Fetched on first need and kept: two unpinned archives share one request, and a fully pinned
    // set makes none.
    if (!list) {
      auto fetched = fetch_checksum_list(list_url, settings.ca_bundle);
      if (!fetched) {
        std::string message = checksum_list_failed_message(settings.version, fetched.error());
        audit(choice.variant, list_url, "blocked", message);
        return refused(choice, message);
      }
      list = std::move(fetched).value();
    }
    auto digest = listed_sha256(*list, choice.artifacts[i]);
    if (!digest) {
      std::string message = missing_checksum_message(settings.version, choice.artifacts[i]);
      audit(choice.variant, list_url, "blocked", message);
      return refused(choice, message);
    }
    expected[i] = *digest;
  }

  // Shared by all archives, so the ROCm files land over the base ones. It outlives the loop, and
  // its destructor removes the folder on the returns below.
  std::optional<StagingFolder> staging;
  for (size_t i = 0; i < urls.size(); ++i) {
    auto pinned = settings.pins.find(choice.artifacts[i]);
    ArtifactPin pin = pinned == settings.pins.end() ? ArtifactPin{} : pinned->second;
    bool digest_pinned = pin.pinned();
    audit(choice.variant, urls[i], "requested", "user confirmed unverified vendor download");
    // Lives for one pass of the loop, so each archive's temporary copy is deleted before the next
    // download starts.
    auto file = PrivateDownloadFile::create(settings.temp_dir, choice.artifacts[i]);
    if (!file) return fail(std::string(kSaveFailedPrefix) + file.error());

    DownloadRequest request;
    request.url = urls[i];
    request.ca_bundle = settings.ca_bundle;
    // A pinned size also lowers the download cap. With a pin of 1000 bytes the limit is 1000, so a
    // longer body is stopped by the download itself and the size comparison below is left to catch
    // shorter ones.
    request.max_bytes = pin.size > 0 ? std::min<uint64_t>(kMaxDownloadBytes, pin.size) : kMaxDownloadBytes;
    request.time_limit = settings.time_limit;
    DownloadOutcome got = download_to_fd(request, file->fd());
    if (!got.save_error.empty()) return fail(std::string(kSaveFailedPrefix) + got.save_error);
    std::string failure = got.failure;
    // Size is compared before digest, so a truncated file is reported as a size mismatch. A failed
    // download keeps its own message, as both tests require `got.ok`.
    if (got.ok && pin.size > 0 && got.bytes != pin.size)
      failure = kSizeMismatch;
    else if (got.ok && got.sha256_hex != expected[i])
      failure = digest_pinned ? kChecksumMismatch : kPublishedChecksumMismatch;
    if (!failure.empty()) {
      audit(choice.variant, urls[i], "failed", failure);
      return refused(choice, failure);
    }

    // Made only after the first archive has passed its checks, so a rejected download never
    // touches the install folder's parent.
    if (!staging) {
      auto made = StagingFolder::create(settings.install_dir);
      if (!made) {
        std::string message = std::string(kUnpackFailedPrefix) + made.error();
        audit(choice.variant, urls[i], "failed", message);
        return refused(choice, message);
      }
      staging.emplace(std::move(made).value());
    }
    if (auto unpacked = unpack_archive_fd(file->fd(), staging->path()); !unpacked) {
      std::string message = std::string(kUnpackFailedPrefix) + unpacked.error();
      audit(choice.variant, urls[i], "failed", message);
      return refused(choice, message);
    }
  }

  // Tested while the tree is still in staging, so an archive without the program leaves a previous
  // installation untouched.
  if (!is_executable_file(staging->path() + "/bin/ollama")) {
    audit(choice.variant, urls.back(), "failed", std::string(kProgramMissingFromArchive));
    return refused(choice, std::string(kProgramMissingFromArchive));
  }
  // On success over an earlier installation, `staging` now holds the old tree and deletes it when
  // this function returns.
  if (auto moved = staging->move_to(settings.install_dir); !moved) {
    std::string message = "Could not install Ollama into " + settings.install_dir + ": " + moved.error();
    audit(choice.variant, urls.back(), "failed", message);
    return refused(choice, message);
  }
  audit(choice.variant, urls.back(), "succeeded", "installer completed");
  return InstallOutcome{true, std::string(kInstalled), choice.variant};
}

}  // namespace tavorin::ollama
