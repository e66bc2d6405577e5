/*
 * Fetches one model file over HTTPS into a part file and renames it into place once the whole body
 * has arrived. A request is checked against the model table, takes the slot of its model value,
 * then streams: the headers give the size and create the part, and the pieces are written, counted
 * and reported as app events. Threads meet in the map of running downloads, where stopping one
 * means setting a flag that the download itself polls. The slot must be taken before the part file
 * is touched and released after it is gone, because two downloads of one value share the same part
 * path.
 */
#include "transcription/model_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "common/file_descriptor.h"
#include "common/http_client.h"
#include "common/utf8.h"
#include "transcription/local_models.h"

namespace tavorin::transcription {
namespace {

namespace fs = std::filesystem;

constexpr char kDefaultHost[] = "https://huggingface.co";

// A variable set to the empty string counts as unset and gives the fallback.
std::string setting(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

// A slash is outside the allowed characters, so "a/b/c", split at its first slash, fails on "b/c":
// an accepted id has exactly two parts.
bool is_repository_part(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  if (!alnum(part.front())) return false;
  for (char c : part) {
    if (!alnum(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// Compares the spelling only and resolves nothing; an IPv6 host has to come in its brackets.
bool is_loopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

// One download per model value; a newer one stops the older and waits for it.
struct RunningDownload {
  // Atomic because it is set under running_mutex but read by the download's callbacks without that
  // lock.
  std::atomic<bool> cancelled{false};
};

std::mutex running_mutex;
std::condition_variable running_changed;
// An entry stays from the moment a slot is taken until that slot is destroyed; running_mutex
// guards it, and running_changed is signalled after a removal.
std::map<std::string, std::shared_ptr<RunningDownload>, std::less<>> running;

class DownloadSlot {
 public:
  explicit DownloadSlot(std::string value) : value_(std::move(value)), own_(std::make_shared<RunningDownload>()) {
    std::unique_lock lock(running_mutex);
    // Each wake looks again, since another waiter may have been quicker: with A running and B and
    // C waiting, B may enter when A ends, and C then cancels B and waits once more.
    while (true) {
      auto it = running.find(value_);
      if (it == running.end()) break;
      it->second->cancelled = true;
      running_changed.wait(lock);
    }
    running[value_] = own_;
  }
  ~DownloadSlot() {
    {
      std::lock_guard lock(running_mutex);
      auto it = running.find(value_);
      // Removes the entry only if it is this slot's own, so a slot can never free another
      // download's place.
      if (it != running.end() && it->second == own_) running.erase(it);
    }
    running_changed.notify_all();
  }
  DownloadSlot(const DownloadSlot&) = delete;
  DownloadSlot& operator=(const DownloadSlot&) = delete;
  bool cancelled() const { return own_->cancelled; }

 private:
  std::string value_;
  std::shared_ptr<RunningDownload> own_;
};

// The part file: pieces gather in a buffer written out a few MiB at a time,
// and the disk is asked to start writing each stretch back as it fills, so the
// flush before the rename finds little left to do. Removed unless it was kept.
class PartFile {
 public:
  explicit PartFile(fs::path path) : path_(std::move(path)) {}
  // Closes before removing, and removes even when create() never ran, so a part left by an earlier
  // process goes too.
  ~PartFile() {
    if (fd_.ok()) fd_.close();
    if (!kept_) {
      std::error_code ec;
      fs::remove(path_, ec);
    }
  }
  Status create() {
    std::error_code ec;
    fs::remove(path_, ec);  // left by a process that ended mid-download
    // O_EXCL makes the open fail if something still stands at the path, so a removal that failed
    // above surfaces here as an error.
    fd_ = UniqueFd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd_.ok()) return fail("Could not open dest file: " + errno_text(errno));
    buffer_.reserve(kBufferBytes);
    return ok_status();
  }
  bool open() const { return fd_.ok(); }
  Status write(std::string_view piece) {
    // Draining first keeps the bytes in order: a piece of 4 MiB or more goes straight to the file
    // below, and by then the buffer is empty.
    if (buffer_.size() + piece.size() > kBufferBytes) TAVORIN_CHECK(drain());
    if (piece.size() >= kBufferBytes) return write_out(piece);
    buffer_.append(piece);
    return ok_status();
  }
  // Flushes, closes and renames the part to `dest`.
  Status keep_as(const fs::path& dest) {
    // The order matters: the buffered tail is written, the data flushed and the close checked
    // before the rename, so the real name is given only to fully written contents. A failure at
    // any step leaves kept_ false and the destructor removes the part.
    TAVORIN_CHECK(drain());
    if (::fsync(fd_.get()) != 0) return fail("Could not write chunk: " + errno_text(errno));
    if (int error = fd_.close(); error != 0) return fail("Could not write chunk: " + errno_text(error));
    std::error_code ec;
    fs::rename(path_, dest, ec);
    if (ec) return fail("Could not write chunk: " + ec.message());
    kept_ = true;
    return ok_status();
  }

 private:
  static constexpr size_t kBufferBytes = size_t{4} << 20;

  Status drain() {
    if (buffer_.empty()) return ok_status();
    auto written = write_out(buffer_);
    // Clearing keeps the reserved memory for the next stretch.
    buffer_.clear();
    return written;
  }
  Status write_out(std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
      ssize_t n = ::write(fd_.get(), bytes.data() + written, bytes.size() - written);
      // A call interrupted by a signal is repeated, and a short write continues from where it
      // stopped; a write of zero bytes is reported as a full disk rather than retried forever.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail("Could not write chunk: " + errno_text(n < 0 ? errno : ENOSPC));
      written += static_cast<size_t>(n);
    }
    // Starts writeback of what was just written without waiting for it; a
    // file system that cannot is flushed by the fsync at the end all the same.
    (void)::sync_file_range(fd_.get(), static_cast<off_t>(offset_), static_cast<off_t>(bytes.size()),
                            SYNC_FILE_RANGE_WRITE);
    offset_ += bytes.size();
    return ok_status();
  }

  fs::path path_;
  UniqueFd fd_;
  std::string buffer_;
  uint64_t offset_ = 0;
  bool kept_ = false;
};

// Thins progress to one event per interval. With pieces at 0, 40, 90 and 120 ms, those at 0 and
// 120 are sent; had the body ended at 90, finish() would send the held-back count.
class ProgressEvents {
 public:
  ProgressEvents(App& app, std::string_view value)
      : app_(app), event_(kProgressEventPrefix + std::string(value)), value_(value) {}
  void piece(uint64_t downloaded, std::optional<uint64_t> total) {
    auto now = std::chrono::steady_clock::now();
    if (sent_any_ && now - last_ < kProgressInterval) {
      pending_ = true;
      return;
    }
    send(downloaded, total, now);
  }
  void finish(uint64_t downloaded, std::optional<uint64_t> total) {
    // Sends only if the last piece was held back or nothing was sent at all, as for an empty body,
    // so the final count is not repeated.
    if (pending_ || !sent_any_) send(downloaded, total, std::chrono::steady_clock::now());
  }

 private:
  void send(uint64_t downloaded, std::optional<uint64_t> total, std::chrono::steady_clock::time_point now) {
    Json payload = Json::object();
    payload["downloaded"] = downloaded;
    payload["modelValue"] = value_;
    // An unknown size is sent as null, not zero.
    payload["total"] = total ? Json(*total) : Json(nullptr);
    app_.emit(event_, payload);
    last_ = now;
    sent_any_ = true;
    pending_ = false;
  }
  App& app_;
  std::string event_;
  std::string value_;
  std::chrono::steady_clock::time_point last_{};
  bool sent_any_ = false;
  bool pending_ = false;
};

std::optional<uint64_t> content_length(const std::vector<http::Header>& headers) {
  for (const auto& [name, value] : headers) {
    if (name != "content-length") continue;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(value.c_str(), &end, 10);
    // The whole value must be a number: "12abc" stops before its end, an overflow sets errno, and
    // a leading minus is refused because strtoull would wrap it into a huge count. A refused value
    // counts as no size.
    if (errno == 0 && end != value.c_str() && *end == '\0' && value[0] != '-') return n;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> normalize_repository(std::string_view repository) {
  while (!repository.empty() && repository.front() == '/') repository.remove_prefix(1);
  while (!repository.empty() && repository.back() == '/') repository.remove_suffix(1);
  size_t slash = repository.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // The repository part is checked from the first slash on, after outer slashes are gone:
  // "/ggerganov/whisper.cpp/" becomes "ggerganov/whisper.cpp".
  if (!is_repository_part(repository.substr(0, slash)) || !is_repository_part(repository.substr(slash + 1)))
    return std::nullopt;
  return std::string(repository);
}

// Nothing is escaped here, so the repository and file name must have been checked by the caller.
std::string model_download_url(std::string_view base_url, std::string_view repository, std::string_view filename) {
  std::string base(base_url);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + std::string(repository) + "/resolve/main/" + std::string(filename);
}

Result<std::string> download_transcription_model_file(App& app, std::string_view value, std::string_view repository_arg,
                                                      std::string_view filename) {
  auto model = find_local_model(value);
  if (!model) return fail(not_implemented_sentence(value));
  // The name must equal the table's own, so a path such as "../x" cannot pass.
  if (filename != model->filename)
    return fail("Model file `" + sanitize_utf8(filename) + "` is not the file of `" + std::string(value) + "`.");
  auto repository = normalize_repository(repository_arg);
  if (!repository)
    return fail("Hugging Face repository `" + sanitize_utf8(repository_arg) + "` is not an owner/name id.");

  // Taken after the checks, so a refused request does not stop a running download. It is declared
  // before the part file and therefore destroyed after it: the next download enters only once this
  // one's part has been removed or renamed.
  DownloadSlot slot{std::string(value)};
  TAVORIN_TRY(auto folder, model_folder(*model));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("Could not create model dir: " + ec.message());
  fs::path dest = folder / model->filename;
  // Lies in the same folder as the destination, which keeps the rename within one file system.
  PartFile part(folder / (std::string(model->filename) + ".part"));

  std::string url = model_download_url(setting("TAVORIN_HUGGING_FACE_BASE_URL", kDefaultHost), *repository, filename);
  auto parsed = http::Url::parse(url);
  if (!parsed) return fail("HF download failed: " + parsed.error());
  http::Request request;
  request.url = std::move(parsed).value();
  request.headers = {{"User-Agent", kModelUserAgent}};
  request.schemes = "https";  // redirects too: the host hands out its storage's addresses
  request.max_redirects = 10;
  request.direct = is_loopback(request.url.host());
  request.ca_bundle = setting("TAVORIN_HUGGING_FACE_CA_BUNDLE", "");
  request.limits.total = std::chrono::milliseconds(0);
  request.limits.silence = kDownloadSilenceLimit;
  request.max_body_bytes = 0;

  std::optional<uint64_t> total;
  uint64_t downloaded = 0;
  // The callbacks can only tell the client to stop, so a disk error is set aside here and reported
  // in place of the client's outcome.
  std::optional<Error> local_failure;
  ProgressEvents progress(app, value);
  request.on_final_headers = [&](long, const std::vector<http::Header>& headers) {
    total = content_length(headers);
    if (auto created = part.create(); !created) local_failure = created.take_error();
  };
  request.keep_going = [&] { return !slot.cancelled(); };

  http::Client client;
  if (!client.ready()) return fail("HF download failed: " + client.setup_failure());
  http::Outcome got = client.stream(request, [&](std::string_view piece) {
    // Also catches a part file that could not be created when the headers came.
    if (local_failure || slot.cancelled()) return false;
    if (auto written = part.write(piece); !written) {
      local_failure = written.take_error();
      return false;
    }
    downloaded += piece.size();
    progress.piece(downloaded, total);
    return true;
  });

  using Kind = http::Outcome::Kind;
  // Cancellation is tested first, then the disk error, because either one also ends the transfer
  // and the client's outcome would hide the real reason.
  if (slot.cancelled()) return fail(kDownloadCancelled);
  if (local_failure) return *local_failure;
  switch (got.kind) {
    case Kind::kCompleted: break;
    case Kind::kBadStatus: return fail("HF returned HTTP " + http::status_with_reason(got.status) + " for " + url);
    case Kind::kBroken:
    case Kind::kTooLarge: return fail("HF stream error: " + got.cause);
    case Kind::kStopped: return fail(kDownloadCancelled);
    case Kind::kInvalid:
    case Kind::kUnreachable: return fail("HF download failed: " + got.cause);
  }
  if (!part.open()) TAVORIN_CHECK(part.create());  // a 2xx whose headers were not seen
  // Without an announced size, as with a chunked body, there is nothing to compare and the
  // client's completed outcome decides.
  if (total && downloaded != *total) {
    return fail("HF stream error: the body ended after " + std::to_string(downloaded) + " of " +
                std::to_string(*total) + " bytes");
  }
  TAVORIN_CHECK(part.keep_as(dest));
  // Comes after the rename, so a held-back last event is sent only for a file already in place.
  progress.finish(downloaded, total);
  return sanitize_utf8(dest.native());
}

// Only sets flags and returns without waiting; each download ends on its own and its slot removes
// the entry.
void cancel_model_downloads(const std::optional<std::string>& value) {
  std::lock_guard lock(running_mutex);
  for (auto& [running_value, download] : running) {
    if (!value || running_value == *value) download->cancelled = true;
  }
}

}  // namespace tavorin::transcription
