#include "lib/updater/updater_commands.h"

namespace tavorin::lib {
namespace {

#ifndef TAVORIN_UPDATER_ENDPOINT
#define TAVORIN_UPDATER_ENDPOINT ""
#endif
#ifndef TAVORIN_UPDATER_PUBKEY
#define TAVORIN_UPDATER_PUBKEY ""
#endif

bool starts_with_https(const std::string& url) {
  if (url.size() < 8) return false;
  std::string scheme = url.substr(0, 8);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https://";
}

}  // namespace

UpdaterSettings built_updater_settings() { return {TAVORIN_UPDATER_ENDPOINT, TAVORIN_UPDATER_PUBKEY}; }

Status check_updater_settings(const UpdaterSettings& settings) {
  if (settings.endpoint.empty() || settings.public_key.empty()) return fail(kUpdatesNotConfigured);
  if (!starts_with_https(settings.endpoint)) return fail(kUpdaterNeedsHttps);
  return ok_status();
}

// The release fetch joins these once the shared HTTP client is in place; until
// then a build carries no endpoint, so both answer through the settings check.
Result<Json> check_app_update(CommandCall&) {
  TAVORIN_CHECK(check_updater_settings(built_updater_settings()));
  return fail(kUpdatesNotConfigured);
}

Result<Json> install_app_update(CommandCall&) {
  TAVORIN_CHECK(check_updater_settings(built_updater_settings()));
  return fail(kUpdatesNotConfigured);
}

}  // namespace tavorin::lib
