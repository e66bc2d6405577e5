/*
 * Runs the installer against a local fake HTTPS host and temporary folders, then checks the
 * returned record, the files on disk and the exact audit text. The fixture holds the host, the
 * folders and the settings; a test serves bytes, optionally pins their digest, and calls
 * install(), which also refreshes the captured audit text. One test goes through the app's command
 * and the environment instead. The last tests need no host and check the choice of archives, the
 * temporary names and the URL rules.
 */
#include "ollama/ollama_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ollama/ollama_download.h"
#include "ollama/ollama_lifecycle.h"
#include "ollama/release_checksums.h"
#include "testing/cpp/fake_download_host.h"
#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/temp_dir.h"
#include "testing/cpp/test_app.h"

namespace tavorin::ollama {
namespace {

namespace fs = std::filesystem;
using tavorin::testing::TempDir;
using tavorin::testing::fakes::FakeDownloadHost;
using tavorin::testing::fakes::HostedArtifact;
using tavorin::testing::fakes::make_tar_gz;
using tavorin::testing::fakes::make_tar_zst;
using tavorin::testing::fakes::ScopedEnv;
using tavorin::testing::fakes::sha256_hex;

// With no kind set, the installer picks the base archive alone.
const GpuDetection kNoGpu{std::nullopt, "CPU only"};

// The marker ends up in the program's text, so archives with different markers have different
// contents and a test can tell which one is installed. The "->" entry is expected back as a
// symbolic link.
std::string release_archive(const std::string& marker = "1") {
  return make_tar_zst({{"bin/", ""},
                       {"bin/ollama", "#!/bin/sh\necho fake ollama " + marker + "\n"},
                       {"lib/ollama/", ""},
                       {"lib/ollama/libggml.so.1", "library"},
                       {"lib/ollama/libggml.so", "->libggml.so.1"}});
}

// The error code keeps a missing folder from throwing; it simply yields no names. Refusals that
// come before staging rely on this, because the parent folder may not exist then.
std::vector<std::string> entries_of(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  return names;
}

// Each test gets its own host, folders and settings. Pins start out empty, so a test that does not
// pin relies on the served checksum list.
class OllamaInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running against a host that never started.
    ASSERT_TRUE(host.ready()) << "the test HTTPS host could not start (openssl?)";
    settings.download_base = host.base_url();
    settings.version = "0.13.0";
    settings.ca_bundle = host.ca_bundle();
    // The middle folder is deliberately not created, so a first install must make the parent
    // itself.
    settings.install_dir = (data.path() / "app.tavorin.desktop" / "ollama").string();
    settings.temp_dir = temp.path().string();
  }
  std::string release_path(std::string_view file) const {
    return ollama_release_path(settings.version) + std::string(file);
  }
  // Serves without touching the pins, so a pin set earlier in the same test stays in force.
  void serve(const std::string& bytes) {
    host.host(release_path(kBaseArchive), HostedArtifact{200, bytes, std::nullopt, std::nullopt});
  }
  // Takes digest and size from the very bytes served, so verification passes unless the test
  // changes one side afterwards. A second call replaces both the archive and its pin.
  void serve_and_pin(const std::string& bytes) {
    serve(bytes);
    settings.pins[std::string(kBaseArchive)] = {sha256_hex(bytes), bytes.size()};
  }
  void serve_checksum_list(const std::string& text) {
    host.host(release_path(kChecksumListName), HostedArtifact{200, text, std::nullopt, std::nullopt});
  }
  // Runs the install with standard error captured into `audit`.
  Result<InstallOutcome> install(bool confirmed = true, GpuDetection gpu = kNoGpu) {
    ::testing::internal::CaptureStderr();
    // Reads `settings` at call time, so a test can change them between two installs.
    auto outcome = install_ollama_with(confirmed, gpu, settings);
    audit = ::testing::internal::GetCapturedStderr();
    return outcome;
  }
  // Spells the record out in full instead of using the installer's prefix constant, so a change to
  // the log format shows up as a failure. The variant is fixed, so it fits base installs only.
  std::string audit_line(const std::string& result, const std::string& detail, std::string_view file = kBaseArchive) {
    return "[tavorin][security][ollama-install] variant=linux-amd64 url=" + host.base_url() + release_path(file) +
           " result=" + result + " detail=" + detail + "\n";
  }
  // Nothing of a failed install is left: no temporary file, no staging folder,
  // no install folder.
  void expect_nothing_left() {
    // The temporary folder must be completely empty, which covers the private folder as well as
    // the file in it. It also assumes nothing was installed earlier in the test.
    EXPECT_TRUE(entries_of(temp.path()).empty());
    EXPECT_FALSE(fs::exists(settings.install_dir));
    for (const auto& name : entries_of(data.path() / "app.tavorin.desktop"))
      EXPECT_EQ(name.find(".ollama-staging"), std::string::npos);
  }

  FakeDownloadHost host;
  TempDir data, temp;
  OllamaInstallSettings settings;
  std::string audit;
};

TEST_F(OllamaInstall, UnpacksAVerifiedArchiveIntoTheAppFolder) {
  serve_and_pin(release_archive());
  auto outcome = install();
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_TRUE(outcome->success) << outcome->message;
  EXPECT_EQ(outcome->message, kInstalled);
  EXPECT_EQ(outcome->variant, "linux-amd64");
  fs::path program = fs::path(settings.install_dir) / "bin" / "ollama";
  struct stat st {};
  ASSERT_EQ(stat(program.c_str(), &st), 0);
  // The fake program must come out runnable for its owner, otherwise the installer's own check
  // would have refused it.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID | S_IWOTH), 0u);  // the archive asked for set-uid
  // The link must keep its relative text; an absolute target would point into the staging folder,
  // which is gone after the move.
  EXPECT_EQ(fs::read_symlink(fs::path(settings.install_dir) / "lib/ollama/libggml.so"), "libggml.so.1");
  EXPECT_TRUE(entries_of(temp.path()).empty());
  // Exactly one entry: the staging folder was renamed into place rather than copied and left
  // behind.
  EXPECT_EQ(entries_of(data.path() / "app.tavorin.desktop"), std::vector<std::string>{"ollama"});
  // Comparing the entire captured text also proves that no extra line was written between the two.
  EXPECT_EQ(audit, audit_line("requested", "user confirmed unverified vendor download") +
                       audit_line("succeeded", "installer completed"));
}

TEST_F(OllamaInstall, ReplacesAPreviousInstallationWhole) {
  serve_and_pin(release_archive("old"));
  ASSERT_TRUE(install()->success);
  // A file no archive contains. It would survive if the new release were unpacked over the old
  // folder, so its absence later proves the whole folder was swapped.
  std::ofstream(fs::path(settings.install_dir) / "stale.txt") << "from before";
  // New bytes need a new pin; with the old one the second install would fail verification.
  serve_and_pin(release_archive("new"));
  ASSERT_TRUE(install()->success);
  std::ifstream in(fs::path(settings.install_dir) / "bin/ollama");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("fake ollama new"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(settings.install_dir) / "stale.txt"));
  // After the swap the old installation sits under the staging name, so this shows it was removed
  // as well.
  EXPECT_EQ(entries_of(data.path() / "app.tavorin.desktop"), std::vector<std::string>{"ollama"});
}

TEST_F(OllamaInstall, WithoutConfirmationNothingIsDownloaded) {
  // The archive is served and correctly pinned, so the missing confirmation is the one thing that
  // can stop this install.
  serve_and_pin(release_archive());
  auto outcome = install(false);
  ASSERT_TRUE(outcome.ok());
  EXPECT_FALSE(outcome->success);
  EXPECT_EQ(outcome->message, kConfirmationRequired);
  EXPECT_EQ(outcome->variant, "linux-amd64");
  // Not even the checksum list may be requested before the user agrees.
  EXPECT_TRUE(host.requested_paths().empty());
  EXPECT_EQ(audit, audit_line("blocked", "missing unverified-download confirmation"));
  expect_nothing_left();
}

TEST_F(OllamaInstall, WithoutAPinTheReleasesChecksumListDecides) {
  // Used to refuse every install of a build without pinned digests.
  std::string good = release_archive();
  // A well-formed digest of 64 hex digits that belongs to no served archive, used to fill the
  // entries of other files.
  std::string other = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  // `audit` is "list" when the refusal comes from the checksum list, and empty when the archive
  // itself was requested.
  struct Case {
    const char* name;
    std::optional<std::string> list;  // nullopt: the release has none
    bool success;
    std::string message;
    std::string audit;  // the audit line's (result, detail) other than "requested"
  };
  std::string list_missing = "Could not fetch the checksum list of Ollama 0.13.0: HTTP 404 Not Found";
  // The entries cover both spellings of a name, with and without "./". The missing-entry case
  // lists only near misses, ending in .tgz and .tar.zst.sig, so a lookup by prefix would wrongly
  // find one.
  const Case cases[] = {
      {"listed digest", other + "  ./ollama-darwin.tgz\n" + sha256_hex(good) + "  ./ollama-linux-amd64.tar.zst\n", true,
       std::string(kInstalled), ""},
      {"wrong digest", sha256_hex(good + "x") + "  ollama-linux-amd64.tar.zst\n", false,
       std::string(kPublishedChecksumMismatch), ""},
      {"missing entry", other + "  ./ollama-linux-amd64.tgz\n" + other + "  ./ollama-linux-amd64.tar.zst.sig\n", false,
       "The checksum list of Ollama 0.13.0 has no entry for ollama-linux-amd64.tar.zst.", "list"},
      {"missing list", std::nullopt, false, list_missing, "list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No pin is set in this test, so each case is decided by the list it serves.
    serve(good);
    if (c.list)
      serve_checksum_list(*c.list);
    else
      host.host(release_path(kChecksumListName), HostedArtifact{404, "Not Found", std::nullopt, std::nullopt});
    auto outcome = install();
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->success, c.success) << outcome->message;
    EXPECT_EQ(outcome->message, c.message);
    if (c.success) {
      EXPECT_TRUE(fs::exists(fs::path(settings.install_dir) / "bin/ollama"));
    } else if (std::string(c.audit) == "list") {
      // There is no "requested" line here: the expected digests are settled before the first
      // archive download, and the record names the list's URL rather than the archive's.
      EXPECT_EQ(audit, "[tavorin][security][ollama-install] variant=linux-amd64 url=" + host.base_url() +
                           release_path(kChecksumListName) + " result=blocked detail=" + c.message + "\n");
      expect_nothing_left();
    } else {
      // With a wrong digest in the list, the archive is downloaded first and then rejected, hence
      // two lines.
      EXPECT_EQ(audit,
                audit_line("requested", "user confirmed unverified vendor download") + audit_line("failed", c.message));
      expect_nothing_left();
    }
    std::error_code ec;
    // The first case really installs, and the later ones expect no install folder, so each case
    // must start without one.
    fs::remove_all(settings.install_dir, ec);
  }
}

TEST_F(OllamaInstall, APinnedDigestTakesPrecedenceOverTheList) {
  std::string good = release_archive();
  serve_and_pin(good);
  // The list contradicts the pin on purpose; if it had a say, the install would fail.
  serve_checksum_list(sha256_hex("something else") + "  ollama-linux-amd64.tar.zst\n");
  auto outcome = install();
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome->success) << outcome->message;
  // Success alone could also mean the list was fetched and ignored. This shows it was not
  // requested at all.
  for (const auto& path : host.requested_paths()) EXPECT_EQ(path.find("sha256sum"), std::string::npos);
}

// `prefix_only` is for messages whose ending comes from the unpacking step and is not fixed by
// this test.
struct FailureCase {
  const char* name;
  HostedArtifact served;
  ArtifactPin pin;
  std::string message;
  bool prefix_only = false;
};

TEST_F(OllamaInstall, ABadDownloadAnswersFailureAndLeavesNoFile) {
  std::string good = release_archive();
  std::string garbage = "this is not an archive at all";
  // Each case breaks one thing and keeps the rest valid. "Shorter than pinned" has the right
  // digest, so only the size check can refuse it. "Longer than pinned" trips the download limit,
  // which equals the pinned size. In the cap case the pin is the cap plus 10 and the declared
  // length the cap plus 1, so the cap is the limit that applies. The garbage matches its pin and
  // therefore gets as far as unpacking.
  const FailureCase cases[] = {
      {"digest mismatch",
       {200, good, std::nullopt, std::nullopt},
       {sha256_hex(good + "x"), good.size()},
       std::string(kChecksumMismatch)},
      {"shorter than pinned",
       {200, good, std::nullopt, std::nullopt},
       {sha256_hex(good), good.size() + 10},
       std::string(kSizeMismatch)},
      {"longer than pinned",
       {200, good + "tail", std::nullopt, std::nullopt},
       {sha256_hex(good), good.size()},
       std::string(kDownloadTooLarge)},
      // Held back by the host: only a refusal on the declared length answers this.
      {"declared length above the pin",
       {200, "", good.size() + 1, std::nullopt},
       {sha256_hex(good), good.size()},
       std::string(kDownloadTooLarge)},
      {"declared length above the cap",
       {200, "", kMaxDownloadBytes + 1, std::nullopt},
       {sha256_hex(good), kMaxDownloadBytes + 10},
       std::string(kDownloadTooLarge)},
      {"missing on the host",
       {404, "gone", std::nullopt, std::nullopt},
       {sha256_hex(good), good.size()},
       "Download failed with status 404 Not Found"},
      {"not an archive",
       {200, garbage, std::nullopt, std::nullopt},
       {sha256_hex(garbage), garbage.size()},
       std::string(kUnpackFailedPrefix),
       true},
  };
  for (const auto& c : cases) {
    host.host(release_path(kBaseArchive), c.served);
    // Replaces the pin of the previous case, as all cases share one fixture.
    settings.pins[std::string(kBaseArchive)] = c.pin;
    auto outcome = install();
    ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.error();
    EXPECT_FALSE(outcome->success) << c.name;
    if (c.prefix_only)
      EXPECT_EQ(outcome->message.rfind(c.message, 0), 0u) << c.name << ": " << outcome->message;
    else
      EXPECT_EQ(outcome->message, c.message) << c.name;
    // Built from the message actually returned, so the user and the log must be told the same
    // thing, even where only the prefix is known.
    EXPECT_EQ(audit, audit_line("requested", "user confirmed unverified vendor download") +
                         audit_line("failed", outcome->message))
        << c.name;
    // Checked inside the loop, so leftovers are blamed on the case that made them.
    expect_nothing_left();
  }
}

TEST_F(OllamaInstall, AnArchiveWithoutTheProgramIsRefused) {
  // A gzip archive served under the .tar.zst name. It passes verification and unpacks, so the
  // refusal comes from the final look for bin/ollama, when a staging folder already exists and has
  // to be removed.
  serve_and_pin(make_tar_gz({{"README", "no program here"}}));
  auto outcome = install();
  ASSERT_TRUE(outcome.ok());
  EXPECT_FALSE(outcome->success);
  EXPECT_EQ(outcome->message, kProgramMissingFromArchive);
  expect_nothing_left();
}

TEST_F(OllamaInstall, FollowsAnHttpsRedirectOfTheHost) {
  std::string archive = release_archive();
  // The target lies outside the release path. The path rule is applied to the URL first requested,
  // while the digest still binds whatever the redirect delivers.
  host.host(release_path(kBaseArchive), HostedArtifact{302, "", std::nullopt, std::string("/files/a.tar.zst")});
  host.host("/files/a.tar.zst", HostedArtifact{200, archive, std::nullopt, std::nullopt});
  // Pins the bytes behind the redirect, since the redirect reply itself has an empty body.
  settings.pins[std::string(kBaseArchive)] = {sha256_hex(archive), archive.size()};
  auto outcome = install();
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome->success) << outcome->message;
}

TEST_F(OllamaInstall, AnUntrustedCertificateIsADownloadFailure) {
  serve_and_pin(release_archive());
  // Points at a file that does not exist, so the host's certificate cannot be verified. Because
  // the digest is pinned, the failure arises in the archive download and not while fetching a
  // list.
  settings.ca_bundle = "/nonexistent/ca.pem";
  auto outcome = install();
  ASSERT_TRUE(outcome.ok());
  EXPECT_FALSE(outcome->success);
  // Only the start is compared; the rest is the transfer's own error text.
  EXPECT_EQ(outcome->message.rfind("Download failed: ", 0), 0u) << outcome->message;
  expect_nothing_left();
}

TEST_F(OllamaInstall, AnUnwritableTemporaryFolderIsAnError) {
  serve_and_pin(release_archive());
  // mkdtemp cannot create a folder below a missing one, which gives the system text expected at
  // the end.
  settings.temp_dir = (temp.path() / "missing").string();
  auto outcome = install();
  // The one failure here that is an error and not a record with success false, since the download
  // could not be saved.
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "Could not save installer: No such file or directory");
}

TEST_F(OllamaInstall, TheCommandReadsItsSettingsFromTheEnvironment) {
  // The command detects the GPU by itself, and the ROCm variant would ask for a second archive
  // this test does not serve.
  if (fs::exists("/opt/rocm")) GTEST_SKIP() << "this machine would choose the ROCm variant";
  std::string archive = release_archive();
  // The build's own release, verified by its checksum list: what a user's default build does.
  std::string release = ollama_release_path(ollama_install_settings().version);
  host.host(release + std::string(kBaseArchive), HostedArtifact{200, archive, std::nullopt, std::nullopt});
  host.host(
      release + std::string(kChecksumListName),
      HostedArtifact{200, sha256_hex(archive) + "  ./" + std::string(kBaseArchive) + "\n", std::nullopt, std::nullopt});
  // The added slash exercises the trimming of the base; untrimmed, the request path would begin
  // with two slashes and miss the hosted files.
  ScopedEnv base("TAVORIN_OLLAMA_DOWNLOAD_BASE", host.base_url() + "/");
  ScopedEnv ca("TAVORIN_OLLAMA_DOWNLOAD_CA_BUNDLE", host.ca_bundle());
  // Moves the app's data folder into the test's own directory, so a real installation on this
  // machine is neither replaced nor found by the lookup at the end.
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  ScopedEnv tmp("TMPDIR", temp.path().string());
  tavorin::testing::TestApp t;

  // The argument has no default: leaving it out is an invalid call, not an unconfirmed install.
  auto missing = tavorin::testing::invoke(t.app, "install_ollama", Json::object());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->body,
            "invalid args `confirmedUnverifiedDownload` for command `install_ollama`: command install_ollama missing "
            "required key confirmedUnverifiedDownload");

  ::testing::internal::CaptureStderr();
  auto reply = tavorin::testing::invoke(t.app, "install_ollama", {{"confirmedUnverifiedDownload", true}});
  ::testing::internal::GetCapturedStderr();
  // Tests the reply itself first, because an empty one must not be dereferenced, in the condition
  // or in the message.
  ASSERT_TRUE(reply && reply->ok) << (reply ? reply->body : "");
  EXPECT_EQ(Json::parse(reply->body),
            Json({{"success", true}, {"message", std::string(kInstalled)}, {"installVariant", "linux-amd64"}}));
  // Installed means found: the status lookup now sees the app's own copy.
  EXPECT_EQ(locate_ollama_program(), (data.path() / "app.tavorin.desktop/ollama/bin/ollama").string());
}

// The order matters as well as the names, because the ROCm files are unpacked over the base ones.
// A "cuda" GPU gets the plain variant.
TEST(OllamaInstallerChoice, AddsTheRocmLibrariesForAnAmdGpu) {
  InstallerChoice plain = select_ollama_installer(kNoGpu);
  EXPECT_EQ(plain.variant, "linux-amd64");
  EXPECT_EQ(plain.artifacts, std::vector<std::string>{std::string(kBaseArchive)});
  InstallerChoice rocm = select_ollama_installer(GpuDetection{"rocm", "AMD GPU (ROCm)"});
  EXPECT_EQ(rocm.variant, "linux-amd64-rocm");
  EXPECT_EQ(rocm.artifacts, (std::vector<std::string>{std::string(kBaseArchive), std::string(kRocmArchive)}));
  EXPECT_EQ(select_ollama_installer(GpuDetection{"cuda", "NVIDIA"}).variant, "linux-amd64");
}

TEST(OllamaInstallerChoice, TemporaryNamesAreFreshV4Uuids) {
  std::string a = ollama_installer_temp_name(std::string(kBaseArchive));
  std::string b = ollama_installer_temp_name(std::string(kBaseArchive));
  EXPECT_NE(a, b);
  // 15 characters of prefix, 36 of UUID and 27 of suffix make 78.
  ASSERT_EQ(a.size(), std::string("tavorin-ollama-").size() + 36 + std::string("-ollama-linux-amd64.tar.zst").size());
  EXPECT_EQ(a.rfind("tavorin-ollama-", 0), 0u);
  // The prefix takes 15 characters, and the version digit is at index 14 of a UUID, after 8
  // digits, a hyphen, 4 digits and another hyphen.
  EXPECT_EQ(a[15 + 14], '4');
  EXPECT_NE(a.find("-ollama-linux-amd64.tar.zst"), std::string::npos);
}

TEST(OllamaDownloadUrl, AcceptsOnlyHttpsFromTheHostBelowDownload) {
  // A null sentence means the URL is accepted. The lookalike host merely begins with the allowed
  // name, so a prefix comparison would let it through; the ".." path begins with the allowed
  // folder but climbs out of it.
  const std::pair<const char*, const char*> cases[] = {
      {"https://ollama.com/download/ollama-linux-amd64.tgz", nullptr},
      {"http://ollama.com/download/x.tgz", "Ollama downloads must use HTTPS."},
      {"https://evil.example/download/x.tgz", "Ollama downloads must come from ollama.com."},
      {"https://ollama.com.evil.example/download/x.tgz", "Ollama downloads must come from ollama.com."},
      {"https://ollama.com/other/x.tgz", "Ollama download URL path is not allowed."},
      {"https://ollama.com/download/../etc/x", "Ollama download URL path is not allowed."},
  };
  for (const auto& [url, sentence] : cases) {
    Status checked = check_ollama_download_url(url, "ollama.com");
    if (!sentence)
      EXPECT_TRUE(checked.ok()) << url << ": " << checked.error();
    else {
      ASSERT_FALSE(checked.ok()) << url;
      EXPECT_EQ(checked.error(), sentence) << url;
    }
  }
  // With an explicit path, the check is bound to one release: v0.12.0 on the right host is still
  // refused when v0.13.0 is expected.
  std::string release = ollama_release_path("0.13.0");
  EXPECT_TRUE(check_ollama_download_url("https://github.com" + release + "sha256sum.txt", "github.com", release).ok());
  EXPECT_EQ(
      check_ollama_download_url("https://github.com/ollama/ollama/releases/download/v0.12.0/x", "github.com", release)
          .error(),
      "Ollama download URL path is not allowed.");
  Status bad = check_ollama_download_url("::not a url", "ollama.com");
  ASSERT_FALSE(bad.ok());
  // The text after the prefix is the parser's and is left open.
  EXPECT_EQ(bad.error().rfind("Invalid Ollama download URL: ", 0), 0u);
}

}  // namespace
}  // namespace tavorin::ollama
