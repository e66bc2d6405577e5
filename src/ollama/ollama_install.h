// Installing Ollama into the app's own folder from the vendor's Linux release
// archives.
//
// No vendor script is ever run. Each archive is streamed into a private,
// exclusively created temporary file while it is counted and hashed, checked
// against the SHA-256 digest and size pinned in this build's settings, unpacked
// into a fresh folder and only then moved into place. A missing pin refuses the
// install; the user's confirmation is consent to download, never a reason to
// skip the check. Every step leaves no file behind when it fails.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "common/command.h"
#include "common/platform_probes.h"

namespace tavorin::ollama {

inline constexpr std::string_view kAuditPrefix = "[tavorin][security][ollama-install] ";
inline constexpr std::string_view kConfirmationRequired =
    "Please confirm the download warning before Tavorin downloads Ollama.";
inline constexpr std::string_view kInstalled = "Ollama has been installed. GPU support (CUDA/DirectML) is auto-detected.";
inline constexpr std::string_view kChecksumMismatch =
    "The Ollama download failed verification: its SHA-256 digest does not match the pinned digest.";
inline constexpr std::string_view kSizeMismatch =
    "The Ollama download failed verification: its size does not match the pinned size.";
inline constexpr std::string_view kProgramMissingFromArchive =
    "The Ollama archive did not contain the ollama program.";
inline constexpr std::string_view kSaveFailedPrefix = "Could not save installer: ";
inline constexpr std::string_view kUnpackFailedPrefix = "Could not unpack the Ollama archive: ";

// "This build has no pinned checksum for {file}, so Ollama cannot be installed automatically."
std::string missing_pin_message(const std::string& artifact_path);

struct ArtifactPin {
  std::string sha256;  // 64 lower-case hex digits; empty when not pinned
  uint64_t size = 0;   // 0 when not pinned
  bool pinned() const;
};

struct OllamaInstallSettings {
  std::string download_base;  // "https://host[:port]", no trailing "/"
  std::string ca_bundle;      // empty: the system's trust store
  std::map<std::string, ArtifactPin> pins;  // by artifact path
  std::string install_dir;
  std::string temp_dir;  // where the private download folder is made
  std::chrono::milliseconds time_limit{300000};
};

// The build's settings. Tests (never the page) may replace them through the
// environment: TAVORIN_OLLAMA_DOWNLOAD_BASE, TAVORIN_OLLAMA_DOWNLOAD_CA_BUNDLE,
// TAVORIN_OLLAMA_ARCHIVE_SHA256 and _SIZE, TAVORIN_OLLAMA_ROCM_ARCHIVE_SHA256
// and _SIZE.
OllamaInstallSettings ollama_install_settings();

inline constexpr std::string_view kBaseArchivePath = "/download/ollama-linux-amd64.tgz";
inline constexpr std::string_view kRocmArchivePath = "/download/ollama-linux-amd64-rocm.tgz";

struct InstallerChoice {
  std::string variant;                 // "linux-amd64" or "linux-amd64-rocm"
  std::vector<std::string> artifacts;  // paths on the download host, unpacked in order
};

// The ROCm variant adds the vendor's ROCm libraries archive over the base one.
InstallerChoice select_ollama_installer(const GpuDetection& gpu);

// "tavorin-ollama-<uuid v4>-<file name of the artifact>"
std::string ollama_installer_temp_name(const std::string& artifact_path);

struct InstallOutcome {
  bool success = false;
  std::string message;
  std::string variant;
};

// The whole install. An error (not a record) only when a download cannot be
// saved: "Could not save installer: {e}".
Result<InstallOutcome> install_ollama_with(bool confirmed, const GpuDetection& gpu,
                                           const OllamaInstallSettings& settings);

// Args {confirmedUnverifiedDownload: bool}. Answers OllamaInstallResult
// {success, message, installVariant}; audit lines go to standard error. Errors:
// "Could not save installer: {e}". Task (downloads and unpacks).
Result<Json> install_ollama(CommandCall& call);

}  // namespace tavorin::ollama
