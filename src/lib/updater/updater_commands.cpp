#include "lib/updater/updater_commands.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>

#include "common/http_client.h"
#include "common/http_url.h"
#include "lib/updater/atomic_replace.h"
#include "lib/updater/minisign.h"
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
constexpr uint64_t kMaxManifestBytes = uint64_t{1} << 20;
constexpr uint64_t kMaxArchiveBytes = uint64_t{1} << 30;
constexpr uint64_t kMaxExecutableBytes = uint64_t{2} << 30;

bool starts_with_https(const std::string& url) {
  if (url.size() < 8) return false;
  std::string scheme = url.substr(0, 8);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https://";
}

std::string env_or(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

bool is_loopback(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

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

std::chrono::milliseconds timeout_of(CommandCall& call) {
  auto given = Args(call).optional_i64("timeoutMs");
  if (!given || !*given || **given <= 0) return kDefaultTimeout;
  return std::chrono::milliseconds(**given);
}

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
  if (text.size() > kDeleted.size() && text.ends_with(kDeleted)) text.resize(text.size() - kDeleted.size());
  return text;
}

UpdaterSettings built_updater_settings() {
  return {env_or("TAVORIN_UPDATER_ENDPOINT", TAVORIN_UPDATER_ENDPOINT),
          env_or("TAVORIN_UPDATER_PUBKEY", TAVORIN_UPDATER_PUBKEY), env_or("TAVORIN_UPDATER_CA_BUNDLE", ""),
          installed_executable_path()};
}

Status check_updater_settings(const UpdaterSettings& settings) {
  if (settings.endpoint.empty() || settings.public_key.empty()) return fail(kUpdatesNotConfigured);
  if (!starts_with_https(settings.endpoint)) return fail(kUpdaterNeedsHttps);
  return ok_status();
}

Result<Json> check_for_update(const UpdaterSettings& settings, std::chrono::milliseconds timeout) {
  TAVORIN_TRY(std::optional<ReleaseOffer> offer, fetch_offer(settings, timeout));
  if (!offer) return Json(nullptr);
  Json answer = {
      {"currentVersion", TAVORIN_VERSION}, {"version", offer->version}, {"date", nullptr}, {"body", nullptr}};
  if (offer->pub_date) answer["date"] = *offer->pub_date;
  if (offer->notes) answer["body"] = *offer->notes;
  return answer;
}

Status install_update(const UpdaterSettings& settings, std::chrono::milliseconds timeout, Channel& events) {
  TAVORIN_TRY(std::optional<ReleaseOffer> offer, fetch_offer(settings, timeout));
  if (!offer) return fail(kNoUpdate);
  TAVORIN_TRY(MinisignPublicKey key, parse_minisign_public_key(settings.public_key));
  if (settings.install_path.empty()) return fail("Could not install the update: the program's own path is unknown");

  // The download has no total limit of its own: a slow line may take long,
  // but a stalled one is given up after a minute of silence.
  TAVORIN_TRY(http::Request request, https_request(offer->url, settings, std::chrono::milliseconds(0)));
  request.limits.silence = std::chrono::milliseconds(60000);
  request.max_redirects = 5;
  request.max_body_bytes = kMaxArchiveBytes;
  std::string archive;
  bool started = false;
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
      if (end != value.c_str() && *end == '\0') return announce(Json(length));
    }
    announce(nullptr);
  };
  http::Client client;
  http::Outcome got = client.stream(request, [&](std::string_view piece) {
    announce(nullptr);
    archive.append(piece);
    events.send({{"event", "Progress"}, {"data", {{"chunkLength", piece.size()}}}});
    return true;
  });
  if (!got.completed()) {
    if (got.kind == http::Outcome::Kind::kBadStatus)
      return fail("Could not download the update: the server answered " + http::status_with_reason(got.status));
    return fail("Could not download the update: " + got.cause);
  }
  announce(nullptr);

  // Nothing is written before the signature holds.
  TAVORIN_CHECK(verify_minisign(key, offer->signature, archive));
  TAVORIN_TRY(std::string program, executable_from_release_archive(archive, kMaxExecutableBytes));
  archive.clear();
  TAVORIN_CHECK(replace_file_atomically(settings.install_path, program));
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
