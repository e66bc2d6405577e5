// Installing Ollama into the app's own folder from the vendor's Linux release
// archives.
//
// One named release (a build setting) is installed. No vendor script is ever
// run. Each archive is streamed into a private, exclusively created temporary
// file while it is counted and hashed, checked against the SHA-256 digest the
// release publishes in its checksum list (a digest pinned at build time takes
// precedence, and a pinned size is checked too), unpacked into a fresh folder
// and only then moved into place. The user's confirmation is consent to
// download, never a reason to skip the check. Every step leaves no file behind
// when it fails.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/platform_probes.h"
#include "common/result.h"

namespace tavorin::ollama {

inline constexpr std::string_view kAuditPrefix = "[tavorin][security][ollama-install] ";
inline constexpr std::string_view kConfirmationRequired =
    "Please confirm the download warning before Tavorin downloads Ollama.";
inline constexpr std::string_view kInstalled =
    "Ollama has been installed. GPU support (CUDA/DirectML) is auto-detected.";
inline constexpr std::string_view kChecksumMismatch =
    "The Ollama download failed verification: its SHA-256 digest does not match the pinned digest.";
inline constexpr std::string_view kPublishedChecksumMismatch =
    "The Ollama download failed verification: its SHA-256 digest does not match the digest its release publishes.";
inline constexpr std::string_view kSizeMismatch =
    "The Ollama download failed verification: its size does not match the pinned size.";
inline constexpr std::string_view kProgramMissingFromArchive = "The Ollama archive did not contain the ollama program.";
inline constexpr std::string_view kSaveFailedPrefix = "Could not save installer: ";
inline constexpr std::string_view kUnpackFailedPrefix = "Could not unpack the Ollama archive: ";

// "Could not fetch the checksum list of Ollama {version}: {cause}"
std::string checksum_list_failed_message(const std::string& version, const std::string& cause);
// "The checksum list of Ollama {version} has no entry for {file}."
std::string missing_checksum_message(const std::string& version, const std::string& file);

struct ArtifactPin {
  std::string sha256;   // 64 lower-case hex digits; empty when not pinned
  uint64_t size = 0;    // 0 when not pinned
  bool pinned() const;  // a well-formed digest is set
};

struct OllamaInstallSettings {
  std::string download_base;                // "https://host[:port]", no trailing "/"
  std::string version;                      // "0.13.0"
  std::string ca_bundle;                    // empty: the system's trust store
  std::map<std::string, ArtifactPin> pins;  // by archive file name
  std::string install_dir;
  std::string temp_dir;  // where the private download folder is made
  std::chrono::milliseconds time_limit{300000};
};

// The build's settings. Tests (never the page) may replace them through the
// environment: TAVORIN_OLLAMA_DOWNLOAD_BASE, TAVORIN_OLLAMA_DOWNLOAD_CA_BUNDLE,
// TAVORIN_OLLAMA_ARCHIVE_SHA256 and _SIZE, TAVORIN_OLLAMA_ROCM_ARCHIVE_SHA256
// and _SIZE.
OllamaInstallSettings ollama_install_settings();

inline constexpr std::string_view kBaseArchive = "ollama-linux-amd64.tar.zst";
inline constexpr std::string_view kRocmArchive = "ollama-linux-amd64-rocm.tar.zst";

// "/ollama/ollama/releases/download/v{version}/": where the release's files lie
// on the download host.
std::string ollama_release_path(const std::string& version);

struct InstallerChoice {
  std::string variant;                 // "linux-amd64" or "linux-amd64-rocm"
  std::vector<std::string> artifacts;  // archive file names of the release, unpacked in order
};

// The ROCm variant adds the vendor's ROCm libraries archive over the base one.
InstallerChoice select_ollama_installer(const GpuDetection& gpu);

// "tavorin-ollama-<uuid v4>-<file name of the artifact>"
std::string ollama_installer_temp_name(const std::string& artifact);

struct InstallOutcome {
  bool success = false;
  std::string message;
  std::string variant;
};

// The whole install. An error (not a record) only when a download cannot be
// saved: "Could not save installer: {e}". Records with success false: the
// confirmation, URL, checksum-list, download, size, digest and unpack sentences.
Result<InstallOutcome> install_ollama_with(bool confirmed, const GpuDetection& gpu,
                                           const OllamaInstallSettings& settings);

}  // namespace tavorin::ollama
