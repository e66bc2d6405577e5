// The updater's two commands. The release endpoint and the public key that
// signs releases are settings of the build; a build without them answers
// that update checks are not configured, and never fetches anything.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "common/app.h"
#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib {

inline constexpr const char* kUpdatesNotConfigured = "Update checks are not configured yet.";
inline constexpr const char* kUpdaterNeedsHttps =
    "The configured updater endpoint must use a secure protocol like `https`.";

struct UpdaterSettings {
  std::string endpoint;                // an https address ending in "/desktop/latest.json", or empty
  std::string public_key;              // base64 of the minisign public-key file, or empty
  std::string ca_bundle;               // authorities to trust instead of the system's; tests only
  std::filesystem::path install_path;  // the executable an install replaces
};

// The settings this program was built with. TAVORIN_UPDATER_ENDPOINT,
// TAVORIN_UPDATER_PUBKEY and TAVORIN_UPDATER_CA_BUNDLE in the environment take
// their place (a test's loopback release host); the install replaces the
// running executable.
UpdaterSettings built_updater_settings();

// The path the running program was started from, also after an install has
// renamed a new file over it.
std::filesystem::path installed_executable_path();

// Refuses settings that cannot be used: empty ones with "Update checks are not
// configured yet.", a non-https endpoint with the updater's https sentence.
Status check_updater_settings(const UpdaterSettings& settings);

// Args: timeoutMs (optional number). Answers null when no newer release is
// offered, else {currentVersion, version, date, body}. Errors: those of
// check_updater_settings and of reading the manifest. Task only.
Result<Json> check_app_update(CommandCall& call);
Result<Json> check_for_update(const UpdaterSettings& settings, std::chrono::milliseconds timeout);

// Args: timeoutMs (optional number), onEvent (channel). Downloads the offered
// release, checks its signature and only then replaces the executable;
// sends Started {contentLength}, Progress {chunkLength} and Finished on the
// channel. Answers null. Errors: those of check_app_update, "No update is
// available.", "The signature verification failed" and those of installing.
Result<Json> install_app_update(CommandCall& call);
Status install_update(const UpdaterSettings& settings, std::chrono::milliseconds timeout, Channel& events);

}  // namespace tavorin::lib
