/*
 * Answers the front end's two update commands: one reports a newer release, the other downloads it
 * and replaces the installed executable. Both go through fetch_offer, so configuration, https and
 * version selection are judged in one place before either acts. The install then depends on its
 * order: download to a private file, signature, signed version, unpacking into a replacement file,
 * commit. A failure on the way returns before the commit, which leaves the installed program as it
 * was. The channel sees one Started before any Progress, and Finished only after the commit.
 */
#include "lib/updater/updater_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "common/http_client.h"
#include "common/http_url.h"
#include "lib/updater/atomic_replace.h"
#include "lib/updater/minisign.h"
#include "lib/updater/private_download.h"
#include "lib/updater/release_archive.h"
#include "lib/updater/release_manifest.h"

namespace tavorin::lib {
namespace {

#ifndef TAVORIN_UPDATER_ENDPOINT
#define TAVORIN_UPDATER_ENDPOINT ""
#endif
#ifndef TAVORIN_UPDATER_PUBKEY
#define TAVORIN_UPDATER_PUBKEY ""
#endif

constexpr const char* kInvalidRelease = "Could not fetch a valid release JSON from the remote";
constexpr const char* kNoUpdate = "No update is available.";
constexpr auto kDefaultTimeout = std::chrono::milliseconds(15000);
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// The uint64_t operands keep the shifts 64 bits wide: 2 << 30 is 2147483648, one more than a
// 32-bit int can hold.
constexpr uint64_t kMaxManifestBytes = uint64_t{1} << 20;
constexpr uint64_t kMaxArchiveBytes = uint64_t{1} << 30;
constexpr uint64_t kMaxExecutableBytes = uint64_t{2} << 30;

bool starts_with_https(const std::string& url) {
  if (url.size() < 8) return false;
  std::string scheme = url.substr(0, 8);
  // std::tolower is undefined for most negative values and char may be signed, hence the detour
  // through unsigned char.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https://";
}

// A variable that is set but empty counts as unset, so it cannot blank out a built-in value.
std::string env_or(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

bool is_loopback(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// Builds both the manifest and the archive request, so the archive address a manifest names must
// pass the same https check as the endpoint.
Result<http::Request> https_request(const std::string& address, const UpdaterSettings& settings,
                                    std::chrono::milliseconds total) {
  if (!starts_with_https(address)) return fail(kUpdaterNeedsHttps);
  http::Request request;
  TAVORIN_TRY(request.url, http::Url::parse(address));
  request.schemes = "https";
  request.ca_bundle = settings.ca_bundle;
  request.direct = is_loopback(request.url.host());
  request.limits.total = total;
  return request;
}

// Progress goes to the front end at most once per interval, carrying every
// byte since the last message, so the counts still add up to the download.
class ProgressThrottle {
 public:
  // Holds only a reference, so the channel must outlive the throttle. Bytes may still be pending
  // after the last add(), so the owner ends with a flush().
  explicit ProgressThrottle(Channel& events) : events_(events) {}

  void add(size_t bytes) {
    pending_ += bytes;
    auto now = std::chrono::steady_clock::now();
    // The first piece goes out at once because sent_ is still false. Pieces of 10 bytes at 0, 40
    // and 120 ms give two messages, 10 and then 20.
    if (sent_ && now - last_ < kProgressInterval) return;
    flush();
  }

  void flush() {
    if (pending_ == 0) return;
    events_.send({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
    sent_ = true;
    last_ = std::chrono::steady_clock::now();
  }

 private:
  Channel& events_;
  uint64_t pending_ = 0;
  bool sent_ = false;
  std::chrono::steady_clock::time_point last_;
};

std::chrono::milliseconds timeout_of(CommandCall& call) {
  auto given = Args(call).optional_i64("timeoutMs");
  // An unreadable argument, an absent one and a number of zero or less all fall back to the
  // default instead of failing the command.
  if (!given || !*given || **given <= 0) return kDefaultTimeout;
  return std::chrono::milliseconds(**given);
}

// An empty optional means the manifest was read but offers nothing newer; trouble with settings,
// transfer or manifest is an error.
Result<std::optional<ReleaseOffer>> fetch_offer(const UpdaterSettings& settings, std::chrono::milliseconds timeout) {
  TAVORIN_CHECK(check_updater_settings(settings));
  TAVORIN_TRY(http::Request request, https_request(settings.endpoint, settings, timeout));
  request.headers = {{"Accept", "application/json"}};
  request.max_body_bytes = kMaxManifestBytes;
  http::Client client;
  http::Outcome got = client.send(request);
  if (!got.completed()) return fail(std::string(kInvalidRelease) + ": " + got.cause);
  if (!http::is_success(got.status))
    return fail(std::string(kInvalidRelease) + ": the server answered " + http::status_with_reason(got.status));
  return select_release(got.body, TAVORIN_VERSION);
}

}  // namespace

std::filesystem::path installed_executable_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  // The kernel marks a file that was renamed over or removed since the start.
  std::string text = path.string();
  constexpr std::string_view kDeleted = " (deleted)";
  // "/opt/app (deleted)" becomes "/opt/app". The strict size comparison keeps a text that is
  // nothing but the suffix from being cut to an empty path.
  if (text.size() > kDeleted.size() && text.ends_with(kDeleted)) text.resize(text.size() - kDeleted.size());
  return text;
}

Status check_signed_version(const std::optional<std::string>& signed_version, std::string_view offered,
                            std::string_view running) {
  if (!signed_version) return fail(kUnsignedVersion);
  // Compared as versions, not as text, so "0.9.5" matches an offered "v0.9.5". A version that
  // cannot be parsed gives no result and is refused as different.
  auto same = compare_versions(*signed_version, offered);
  if (!same || *same != 0) return fail(signed_version_differs(*signed_version, offered));
  auto newer = compare_versions(*signed_version, running);
  if (!newer || *newer <= 0) return fail(signed_version_not_newer(*signed_version, running));
  return ok_status();
}

std::string signed_version_differs(std::string_view signed_version, std::string_view offered) {
  return "The update was refused: it is signed as version " + std::string(signed_version) + ", not as the offered " +
         std::string(offered) + ".";
}

std::string signed_version_not_newer(std::string_view signed_version, std::string_view running) {
  return "The update was refused: it is signed as version " + std::string(signed_version) +
         ", which is not newer than the running " + std::string(running) + ".";
}

UpdaterSettings built_updater_settings() {
  // The values fill UpdaterSettings by position, so they must follow the order of its fields.
  return {env_or("TAVORIN_UPDATER_ENDPOINT", TAVORIN_UPDATER_ENDPOINT),
          env_or("TAVORIN_UPDATER_PUBKEY", TAVORIN_UPDATER_PUBKEY), env_or("TAVORIN_UPDATER_CA_BUNDLE", ""),
          installed_executable_path()};
}

Status check_updater_settings(const UpdaterSettings& settings) {
  // Emptiness is judged first; an empty endpoint would otherwise get the https sentence.
  if (settings.endpoint.empty() || settings.public_key.empty()) return fail(kUpdatesNotConfigured);
  if (!starts_with_https(settings.endpoint)) return fail(kUpdaterNeedsHttps);
  return ok_status();
}

Result<Json> check_for_update(const UpdaterSettings& settings, std::chrono::milliseconds timeout) {
  TAVORIN_TRY(std::optional<ReleaseOffer> offer, fetch_offer(settings, timeout));
  if (!offer) return Json(nullptr);
  // date and body start as null so that both keys are present even when the manifest leaves them
  // out.
  Json answer = {
      {"currentVersion", TAVORIN_VERSION}, {"version", offer->version}, {"date", nullptr}, {"body", nullptr}};
  if (offer->pub_date) answer["date"] = *offer->pub_date;
  if (offer->notes) answer["body"] = *offer->notes;
  return answer;
}

Status install_update(const UpdaterSettings& settings, std::chrono::milliseconds timeout, Channel& events) {
  // The manifest is fetched afresh, so the install acts on what is offered now, not on what an
  // earlier check showed.
  TAVORIN_TRY(std::optional<ReleaseOffer> offer, fetch_offer(settings, timeout));
  if (!offer) return fail(kNoUpdate);
  // An unreadable key or an unknown install path ends the install here, before the archive is
  // requested.
  TAVORIN_TRY(MinisignPublicKey key, parse_minisign_public_key(settings.public_key));
  if (settings.install_path.empty()) return fail("Could not install the update: the program's own path is unknown");

  // The download has no total limit of its own: a slow line may take long,
  // but a stalled one is given up after a minute of silence. It may not grow
  // beyond the length the manifest names (a larger declared length is refused
  // before the first byte).
  TAVORIN_TRY(http::Request request, https_request(offer->url, settings, std::chrono::milliseconds(0)));
  request.limits.silence = std::chrono::milliseconds(60000);
  request.max_redirects = 5;
  request.max_body_bytes = std::min(offer->length.value_or(kMaxArchiveBytes), kMaxArchiveBytes);
  TAVORIN_TRY(PrivateDownload download, PrivateDownload::create());
  bool started = false;
  // Only the first call sends Started. The later calls cover a response whose headers were not
  // announced and one with an empty body.
  auto announce = [&](Json length) {
    if (started) return;
    started = true;
    events.send({{"event", "Started"}, {"data", {{"contentLength", std::move(length)}}}});
  };
  request.on_final_headers = [&](long, const std::vector<http::Header>& headers) {
    for (const auto& [name, value] : headers) {
      if (name != "content-length") continue;
      char* end = nullptr;
      unsigned long long length = std::strtoull(value.c_str(), &end, 10);
      // The whole value must be a number: "1234" is announced as 1234, while "12x" or an empty
      // value is passed over and the length ends up null.
      if (end != value.c_str() && *end == '\0') return announce(Json(length));
    }
    announce(nullptr);
  };
  ProgressThrottle progress(events);
  http::Client client;
  http::Outcome got = client.stream(request, [&](std::string_view piece) {
    announce(nullptr);
    // Returning false stops the transfer, and a piece counts as progress only once it is stored.
    if (!download.append(piece)) return false;
    progress.add(piece.size());
    return true;
  });
  // Asked before the transfer's outcome, because a piece that could not be stored also ends the
  // transfer, and this failure names the real cause.
  if (!download.failure().empty()) return fail("Could not download the update: " + download.failure());
  if (!got.completed()) {
    if (got.kind == http::Outcome::Kind::kBadStatus)
      return fail("Could not download the update: the server answered " + http::status_with_reason(got.status));
    return fail("Could not download the update: " + got.cause);
  }
  announce(nullptr);
  progress.flush();

  // Nothing is unpacked or written before the signature holds, and it must
  // hold for the very version that was offered.
  TAVORIN_TRY(std::string_view archive, download.bytes());
  TAVORIN_TRY(std::string trusted_comment, verify_minisign(key, offer->signature, archive));
  TAVORIN_CHECK(check_signed_version(signed_version_of(trusted_comment), offer->version, TAVORIN_VERSION));
  TAVORIN_TRY(ReplacementFile program, ReplacementFile::open(settings.install_path));
  TAVORIN_CHECK(write_executable_from_release_archive(archive, kMaxExecutableBytes,
                                                      [&](std::string_view piece) { return program.write(piece); }));
  // Pieces have so far gone only to the replacement file; this step puts it in the installed
  // program's place.
  TAVORIN_CHECK(program.commit());
  events.send({{"event", "Finished"}});
  return ok_status();
}

Result<Json> check_app_update(CommandCall& call) {
  return check_for_update(built_updater_settings(), timeout_of(call));
}

Result<Json> install_app_update(CommandCall& call) {
  TAVORIN_TRY(Channel events, Args(call).required_channel("onEvent"));
  TAVORIN_CHECK(install_update(built_updater_settings(), timeout_of(call), events));
  return Json(nullptr);
}

}  // namespace tavorin::lib
