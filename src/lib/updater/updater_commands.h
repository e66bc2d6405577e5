// The updater's two commands. The release endpoint and the public key that
// signs releases are settings of the build; a build without them answers
// that update checks are not configured, and never fetches anything.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/app.h"
#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib {

inline constexpr const char* kUpdatesNotConfigured = "Update checks are not configured yet.";
inline constexpr const char* kUpdaterNeedsHttps =
    "The configured updater endpoint must use a secure protocol like `https`.";
inline constexpr const char* kUnsignedVersion = "The update was refused: its signature names no version.";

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

// The version a release's signature names must be the offered one and newer
// than the running one. Errors: "The update was refused: its signature names
// no version.", signed_version_differs and signed_version_not_newer.
Status check_signed_version(const std::optional<std::string>& signed_version, std::string_view offered,
                            std::string_view running);
// "The update was refused: it is signed as version <v>, not as the offered <o>."
std::string signed_version_differs(std::string_view signed_version, std::string_view offered);
// "The update was refused: it is signed as version <v>, which is not newer
// than the running <r>."
std::string signed_version_not_newer(std::string_view signed_version, std::string_view running);

// Args: timeoutMs (optional number). Answers null when no newer release is
// offered, else {currentVersion, version, date, body}. Errors: those of
// check_updater_settings and of reading the manifest. Task only.
Result<Json> check_app_update(CommandCall& call);
Result<Json> check_for_update(const UpdaterSettings& settings, std::chrono::milliseconds timeout);

// Args: timeoutMs (optional number), onEvent (channel). Downloads the offered
// release into a private temporary file (never more than the manifest's
// length), checks its signature and the version it is signed as, and only
// then replaces the executable; sends Started {contentLength}, Progress
// {chunkLength} (at most every 100 ms) and Finished on the channel. Answers
// null. Errors: those of check_app_update, "No update is available.", "The
// signature verification failed", those of check_signed_version, of the
// download and of installing.
Result<Json> install_app_update(CommandCall& call);
Status install_update(const UpdaterSettings& settings, std::chrono::milliseconds timeout, Channel& events);

}  // namespace tavorin::lib
