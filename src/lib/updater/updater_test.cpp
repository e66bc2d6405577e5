// The updater's checks with keys made by Debian's minisign for each run: the
// signature check (good, flipped byte, wrong key, mangled file), the release
// manifest and its versions, the settings check, the atomic replace, and the
// check and install against a loopback release host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/base64.h"
#include "lib/updater/atomic_replace.h"
#include "lib/updater/minisign.h"
#include "lib/updater/release_manifest.h"
#include "lib/updater/updater_commands.h"
#include "testing/cpp/fake_download_host.h"
#include "testing/cpp/test_app.h"

namespace tavorin::lib {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces any earlier content. The stream closes on return, so the minisign tool, run afterwards,
// finds the complete file.
void write_text(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer and not
    // the temporary string itself.
    std::string pattern = (fs::temp_directory_path() / "tavorin-updater-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

// A throw-away key pair and a signed artifact, made with the minisign tool.
class Minisign : public ::testing::Test {
 protected:
  TempDir dir;
  // What sign() signs. Tests that serve an archive assign it here first, or the signature would
  // belong to other bytes.
  std::string artifact = std::string("tavorin 0.9.5 release bytes\n") + std::string(4096, '\x7f');

  // Returns the text of the whole public-key file, its comment line included. -W makes a key
  // without a password and -f overwrites an old one, so the tool runs without asking anything.
  std::string make_key(const std::string& name) {
    std::string cmd = "minisign -G -W -f -p '" + (dir.path / (name + ".pub")).string() + "' -s '" +
                      (dir.path / (name + ".key")).string() + "' >/dev/null 2>&1";
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns a string.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "minisign could not make a key pair";
    return read_text(dir.path / (name + ".pub"));
  }

  // Signs `artifact` with the trusted comment a release carries.
  std::string sign(const std::string& name, bool legacy = false,
                   const std::string& trusted_comment = "timestamp:1764583200\tversion:0.9.5") {
    // The tool signs files, not memory, and writes its result beside the input as
    // artifact.minisig. Each call overwrites both, so callers keep the returned text.
    write_text(dir.path / "artifact", artifact);
    // -l asks for the legacy form, which signs the file's bytes instead of their hash. The trusted
    // comment is printf's format string inside single quotes, so it must hold neither a percent
    // sign nor a single quote. Input from /dev/null keeps the tool from waiting at a prompt.
    std::string cmd = "minisign -S " + std::string(legacy ? "-l " : "") + "-s '" +
                      (dir.path / (name + ".key")).string() + "' -m '" + (dir.path / "artifact").string() +
                      "' -t \"$(printf '" + trusted_comment + "')\" >/dev/null 2>&1 </dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "minisign could not sign";
    return read_text(dir.path / "artifact.minisig");
  }
};

TEST_F(Minisign, AcceptsTheGoodSignatureInBothFormsAndEveryKeyForm) {
  std::string pub = make_key("release");
  auto from_file = parse_minisign_public_key(pub);
  ASSERT_TRUE(from_file) << from_file.error();
  // The form the settings carry: base64 around the whole key file, which itself holds a base64
  // line.
  auto from_base64 = parse_minisign_public_key(base64_encode(pub));
  ASSERT_TRUE(from_base64) << from_base64.error();
  EXPECT_EQ(from_file->key, from_base64->key);
  // Cutting after the first newline drops the comment line and leaves the bare key line.
  auto key_line = parse_minisign_public_key(pub.substr(pub.find('\n') + 1));
  ASSERT_TRUE(key_line) << key_line.error();

  std::string prehashed = sign("release");
  auto good = verify_minisign(*from_base64, prehashed, artifact);
  ASSERT_TRUE(good) << good.error();
  // A successful check returns the trusted comment. install_update reads the signed version from
  // this text, so it must come back unchanged, tab included.
  EXPECT_EQ(*good, "timestamp:1764583200\tversion:0.9.5");
  std::string legacy = sign("release", true);
  auto good_legacy = verify_minisign(*from_base64, legacy, artifact);
  ASSERT_TRUE(good_legacy) << good_legacy.error();
  EXPECT_EQ(*good_legacy, *good);
}

// The field may come first or later and ends at a tab or a space. A version inside a file name or
// in free text does not count, and "version:" with nothing after it is the same as no version.
TEST(SignedVersion, IsTheVersionFieldOfTheTrustedComment) {
  struct Case {
    const char* comment;
    std::optional<std::string> version;
  } cases[] = {
      {"timestamp:1764583200\tversion:0.9.5", "0.9.5"},
      {"version:1.0.0-rc.1 file:tavorin.tar.gz", "1.0.0-rc.1"},
      {"timestamp:1764583200\tfile:tavorin-0.9.5.tar.gz", std::nullopt},
      {"tavorin 0.9.5", std::nullopt},
      {"version:", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(signed_version_of(c.comment), c.version) << c.comment;
}

TEST(SignedVersion, MustBeTheOfferedOneAndNewerThanTheRunningOne) {
  EXPECT_TRUE(check_signed_version("0.9.5", "0.9.5", "0.9.4"));
  // A leading "v" makes no difference, since the two are compared as versions.
  EXPECT_TRUE(check_signed_version("0.9.5", "v0.9.5", "0.9.4"));
  // The cases run against a running 0.9.4. Signed 0.9.4 under an offered 0.9.5 breaks both rules
  // and must get the "differs" sentence, which fixes the order of the checks; signed and offered
  // 0.9.4 passes the first comparison and fails only the second.
  struct Case {
    std::optional<std::string> signed_version;
    const char* offered;
    std::string error;
  } cases[] = {
      {std::nullopt, "0.9.5", kUnsignedVersion},
      {"0.1.0", "0.9.5", signed_version_differs("0.1.0", "0.9.5")},
      {"0.9.4", "0.9.5", signed_version_differs("0.9.4", "0.9.5")},
      {"not a version", "0.9.5", signed_version_differs("not a version", "0.9.5")},
      {"0.9.4", "0.9.4", signed_version_not_newer("0.9.4", "0.9.4")},
      {"0.9.3", "0.9.3", signed_version_not_newer("0.9.3", "0.9.4")},
  };
  for (const auto& c : cases) {
    auto result = check_signed_version(c.signed_version, c.offered, "0.9.4");
    ASSERT_FALSE(result) << c.signed_version.value_or("none");
    EXPECT_EQ(result.error(), c.error);
  }
  // The cases above build their expected text with the functions under test, so only a sentence
  // spelled out in full pins the wording.
  EXPECT_EQ(signed_version_differs("0.1.0", "0.9.5"),
            "The update was refused: it is signed as version 0.1.0, not as the offered 0.9.5.");
}

TEST_F(Minisign, RefusesAFlippedByteAWrongKeyAndAMangledFile) {
  auto key = parse_minisign_public_key(make_key("release"));
  ASSERT_TRUE(key);
  auto other = parse_minisign_public_key(make_key("other"));
  ASSERT_TRUE(other);
  std::string signature = sign("release");

  std::string flipped = artifact;
  // Index 10 is the 9 in "tavorin 0.9.5"; flipping its lowest bit gives 8, so the text reads 0.8.5
  // and the length stays the same.
  flipped[10] ^= 0x01;
  std::string tampered_comment = signature;
  // Both texts are 13 characters long, so the file keeps its layout and only the signature over
  // the trusted comment can give the change away.
  tampered_comment.replace(tampered_comment.find("version:0.9.5"), 13, "version:9.9.9");
  // The cases refer to the keys without copying them, so `key` and `other` must outlive the array.
  struct Case {
    const char* name;
    const MinisignPublicKey& key;
    std::string signature;
    std::string data;
  } cases[] = {
      {"flipped byte in the artifact", *key, signature, flipped},
      {"signed with another key", *other, signature, artifact},
      {"trusted comment changed", *key, tampered_comment, artifact},
      {"empty signature file", *key, "", artifact},
      {"not base64", *key, "untrusted comment: x\n!!!\ntrusted comment: y\n!!!\n", artifact},
  };
  for (const auto& c : cases) {
    auto result = verify_minisign(c.key, c.signature, c.data);
    ASSERT_FALSE(result) << c.name;
    // Every cause gets the same sentence, whether the file is malformed or the signature does not
    // match.
    EXPECT_EQ(result.error(), kSignatureVerificationFailed) << c.name;
  }
}

TEST(UpdaterKey, RefusesWhatIsNoMinisignKey) {
  // The last text has the two-line shape of a key file, but four base64 characters carry at most
  // three bytes, far too few for a key.
  for (const char* text : {"", "not a key", "untrusted comment: x\nAAAA\n"}) {
    auto key = parse_minisign_public_key(text);
    ASSERT_FALSE(key) << text;
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // detail after it free.
    EXPECT_EQ(key.error().rfind("The updater public key could not be read: ", 0), 0u) << key.error();
  }
}

// Numbers compare as numbers, so 0.10.0 is above 0.9.4 and beta.10 above beta.2. A pre-release
// sorts below its release, a longer pre-release above the one it extends, and build data after "+"
// does not count.
TEST(ReleaseVersions, ComparesSemanticVersions) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {{"0.9.5", "0.9.4", 1},
               {"0.9.4", "0.9.4", 0},
               {"0.9.3", "0.9.4", -1},
               {"0.10.0", "0.9.4", 1},
               {"v1.0.0", "0.9.4", 1},
               {"1.0.0-beta.2", "1.0.0", -1},
               {"1.0.0-beta.10", "1.0.0-beta.2", 1},
               {"1.0.0+build.5", "1.0.0", 0},
               {"1.0.0-alpha", "1.0.0-alpha.1", -1}};
  for (const auto& c : cases) {
    auto result = compare_versions(c.a, c.b);
    ASSERT_TRUE(result.has_value()) << c.a;
    // Only the sign of the result matters, so it is reduced to 1, 0 or -1 before the comparison.
    EXPECT_EQ(*result > 0 ? 1 : (*result < 0 ? -1 : 0), c.sign) << c.a << " vs " << c.b;
  }
  // A version needs three numeric parts, and a "-" must be followed by something. Anything else
  // gives no result instead of being taken for an old version.
  for (const char* bad : {"", "1.2", "1.2.x", "1.2.3-", "1..3"}) EXPECT_FALSE(compare_versions(bad, "0.9.4")) << bad;
}

// A complete manifest that other tests damage in one place. The version varies while the addresses
// stay fixed, and the Windows entry is there to be passed over.
Json manifest(const std::string& version) {
  return {{"version", version},
          {"notes", "Faster sync."},
          {"pub_date", "2026-12-01T10:00:00Z"},
          {"platforms",
           {{"linux-x86_64",
             {{"url", "https://releases.example/tavorin-0.9.5"},
              {"signature", base64_encode(std::string("untrusted comment: s\n"))}}},
            {"windows-x86_64", {{"url", "https://releases.example/x.msi"}, {"signature", "c2ln"}}}}}};
}

TEST(ReleaseManifest, OffersOnlyANewerReleaseForThisTarget) {
  auto offer = select_release(manifest("0.9.5").dump(), "0.9.4");
  ASSERT_TRUE(offer) << offer.error();
  // Two layers are checked: the result says the manifest was readable, the optional inside says
  // whether it offers anything.
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version, "0.9.5");
  EXPECT_EQ((*offer)->url, "https://releases.example/tavorin-0.9.5");
  EXPECT_EQ((*offer)->notes, "Faster sync.");
  EXPECT_EQ((*offer)->pub_date, "2026-12-01T10:00:00Z");
  // The manifest carries the signature file in base64, and the offer holds it decoded, ready for
  // verify_minisign.
  EXPECT_EQ((*offer)->signature, "untrusted comment: s\n");

  // The running version offered again is a success with an empty offer, which check_for_update
  // turns into null.
  auto same = select_release(manifest("0.9.4").dump(), "0.9.4");
  ASSERT_TRUE(same) << same.error();
  EXPECT_FALSE(same->has_value());

  // A manifest without `platforms` may name its address and signature at the top level.
  Json single = {{"version", "1.0.0"}, {"url", "https://releases.example/one"}, {"signature", "c2ln"}};
  auto one = select_release(single.dump(), "0.9.4");
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ((*one)->url, "https://releases.example/one");
}

TEST(ReleaseManifest, RefusesBrokenManifestsWithTheUpdatersSentences) {
  // Each broken manifest is the good one with a single change, so the expected sentence can only
  // come from that change. The version stays at 0.9.5, newer than the running 0.9.4.
  Json no_target = manifest("0.9.5");
  no_target["platforms"].erase("linux-x86_64");
  Json bad_date = manifest("0.9.5");
  bad_date["pub_date"] = "yesterday";
  Json no_url = manifest("0.9.5");
  no_url["platforms"]["linux-x86_64"].erase("url");
  struct Case {
    const char* name;
    std::string body;
    std::string error;
  } cases[] = {
      {"not JSON", "<html>", "Could not fetch a valid release JSON from the remote"},
      {"no version", R"({"notes":"x"})", "Could not fetch a valid release JSON from the remote"},
      {"target missing", no_target.dump(),
       "the platform `linux-x86_64` was not found on the response `platforms` object"},
      {"bad pub_date", bad_date.dump(), "invalid value for `pub_date`: yesterday is not an RFC 3339 time"},
      {"no url", no_url.dump(), "the `url` field was not found in the `linux-x86_64` entry"},
  };
  for (const auto& c : cases) {
    auto result = select_release(c.body, "0.9.4");
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
}

TEST(UpdaterSettings, ADefaultBuildIsNotConfiguredAndOnlyHttpsIsUsed) {
  // Holds for a build made without an endpoint or key, and with their environment variables unset;
  // with both configured this line would fail.
  EXPECT_EQ(check_updater_settings(built_updater_settings()).error(), kUpdatesNotConfigured);
  auto with = [](std::string endpoint, std::string key) {
    UpdaterSettings settings;
    settings.endpoint = std::move(endpoint);
    settings.public_key = std::move(key);
    return settings;
  };
  EXPECT_EQ(check_updater_settings(with("", "key")).error(), kUpdatesNotConfigured);
  EXPECT_EQ(check_updater_settings(with("http://releases.example/desktop/latest.json", "key")).error(),
            kUpdaterNeedsHttps);
  // The scheme is accepted in capitals, because the check compares it in lower case.
  EXPECT_TRUE(check_updater_settings(with("HTTPS://releases.example/desktop/latest.json", "key")));
}

TEST(AtomicReplace, ReplacesTheFileKeepingItsPermissionsAndLeavesNoTemporaryFile) {
  TempDir dir;
  fs::path target = dir.path / "tavorin";
  write_text(target, "old program");
  ::chmod(target.c_str(), 0755);
  auto replaced = replace_file_atomically(target, "new program");
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(read_text(target), "new program");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type
  // that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  // One entry means the target alone; a temporary file left beside it would make two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicReplace, AMissingTargetIsReportedAndNothingIsWritten) {
  TempDir dir;
  auto replaced = replace_file_atomically(dir.path / "absent", "bytes");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().rfind("Could not install the update: read ", 0), 0u) << replaced.error();
  // The target must not be created, and no temporary file may stay behind after the failure.
  EXPECT_TRUE(fs::is_empty(dir.path));
}

testing::fakes::HostedArtifact artifact_of(int status, std::string bytes) {
  testing::fakes::HostedArtifact hosted;
  hosted.status = status;
  hosted.bytes = std::move(bytes);
  return hosted;
}

// A release served over loopback https with a test authority, installed over a
// stand-in for the program's own file.
class UpdateFromHost : public Minisign {
 protected:
  testing::fakes::FakeDownloadHost host;
  testing::TestApp test_app;
  // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
  // and the E of "ELF" is one. The 200000 further bytes give the program some bulk.
  std::string program = std::string(
                            "\x7f"
                            "ELF new tavorin 0.9.5\n") +
                        std::string(200000, 'p');
  fs::path installed;

  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without its
    // host.
    ASSERT_TRUE(host.ready());
    installed = dir.path / "installed-tavorin";
    // The refusal tests look for exactly this text to show that the installation was not touched.
    write_text(installed, "old program");
    ::chmod(installed.c_str(), 0755);
  }

  // Serves the manifest and the archive whose signature is `signature`.
  void publish(const std::string& archive, const std::string& signature, const std::string& version = "0.9.5",
               std::optional<uint64_t> length = std::nullopt) {
    // The paths are fixed, so publishing again replaces the earlier release; the tests that loop
    // over cases rely on this. `version` is only what the manifest offers and may differ from the
    // version the archive is signed as.
    host.host("/tavorin-0.9.5.tar.gz", artifact_of(200, archive));
    Json entry = {{"url", host.base_url() + "/tavorin-0.9.5.tar.gz"}, {"signature", base64_encode(signature)}};
    // Without a length the manifest names none, and install_update falls back to its own cap.
    if (length) entry["length"] = *length;
    Json manifest = {{"version", version},
                     {"notes", "Faster sync."},
                     {"pub_date", "2026-12-01T10:00:00Z"},
                     {"platforms", {{"linux-x86_64", entry}}}};
    host.host("/desktop/latest.json", artifact_of(200, manifest.dump()));
  }

  UpdaterSettings settings(const std::string& public_key) {
    UpdaterSettings s;
    s.endpoint = host.base_url() + "/desktop/latest.json";
    s.public_key = base64_encode(public_key);
    // The host's certificate comes from a test authority, so the client has to be told to trust
    // that one.
    s.ca_bundle = host.ca_bundle();
    s.install_path = installed;
    return s;
  }

  std::string signed_archive(const std::string& key_name, std::string* archive_out,
                             const std::string& trusted_comment = "timestamp:1764583200\tversion:0.9.5") {
    *archive_out = testing::fakes::make_tar_gz({{"tavorin-0.9.5/", ""}, {"tavorin-0.9.5/tavorin", program}});
    // sign() works on the member `artifact`, so the archive is stored there first, and it stays
    // there afterwards. The paths inside the archive say 0.9.5 whatever version the trusted
    // comment names.
    artifact = *archive_out;
    return sign(key_name, false, trusted_comment);
  }
};

TEST_F(UpdateFromHost, ChecksThenInstallsTheSignedReleaseWithProgress) {
  std::string pub = make_key("release");
  std::string archive;
  std::string signature = signed_archive("release", &archive);
  publish(archive, signature);
  auto offered = check_for_update(settings(pub), std::chrono::seconds(15));
  ASSERT_TRUE(offered) << offered.error();
  // Holds only while TAVORIN_VERSION is below 0.9.5; otherwise the answer would be null.
  EXPECT_EQ(*offered, Json({{"currentVersion", TAVORIN_VERSION},
                            {"version", "0.9.5"},
                            {"date", "2026-12-01T10:00:00Z"},
                            {"body", "Faster sync."}}));

  Channel events(test_app.app, 7);
  auto installed_ok = install_update(settings(pub), std::chrono::seconds(15), events);
  ASSERT_TRUE(installed_ok) << installed_ok.error();
  // The installed file equals the program inside the archive, not the archive that was downloaded.
  EXPECT_EQ(read_text(installed), program);
  struct stat st;
  ASSERT_EQ(::stat(installed.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  auto messages = test_app.host.channel_messages();
  // At least Started, one Progress and Finished. The loop below starts at 1 and stops before the
  // last message, so it meets only those in between.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.front(), Json({{"event", "Started"}, {"data", {{"contentLength", archive.size()}}}}));
  EXPECT_EQ(messages.back(), Json({{"event", "Finished"}}));
  uint64_t counted = 0;
  for (size_t i = 1; i + 1 < messages.size(); ++i) {
    ASSERT_EQ(messages[i]["event"], "Progress");
    counted += messages[i]["data"]["chunkLength"].get<uint64_t>();
  }
  // The throttle merges pieces but may not lose any, so the chunk lengths must add up to the whole
  // archive.
  EXPECT_EQ(counted, archive.size());
}

TEST_F(UpdateFromHost, ATamperedArchiveOrAnotherKeyInstallsNothing) {
  std::string pub = make_key("release");
  std::string other = make_key("other");
  std::string archive;
  std::string signature = signed_archive("release", &archive);
  std::string tampered = archive;
  // One flipped bit in the middle keeps the size, so the download itself succeeds and only the
  // signature can refuse it.
  tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x01);
  struct Case {
    const char* name;
    std::string served;
    std::string key;
  } cases[] = {{"flipped byte", tampered, pub}, {"wrong key", archive, other}};
  for (const auto& c : cases) {
    // Both cases serve the signature of the untouched archive; in the second the archive is good
    // too and only the configured key is wrong.
    publish(c.served, signature);
    Channel events(test_app.app, 9);
    auto result = install_update(settings(c.key), std::chrono::seconds(15), events);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), kSignatureVerificationFailed) << c.name;
    EXPECT_EQ(read_text(installed), "old program") << c.name;
  }
  // The installed program lies in this directory, so a replacement file left beside it would be
  // found here.
  for (const auto& entry : fs::directory_iterator(dir.path))
    EXPECT_EQ(entry.path().filename().string().find(".update-"), std::string::npos) << entry.path();
}

// An older release, validly signed, used to be installed whenever a manifest
// offered it under a newer version.
TEST_F(UpdateFromHost, AnOlderReleaseOfferedAsNewerIsRefusedAndNothingIsWritten) {
  std::string pub = make_key("release");
  struct Case {
    const char* trusted_comment;
    std::string error;
  } cases[] = {
      {"timestamp:1764583200\tversion:0.1.0", signed_version_differs("0.1.0", "0.9.5")},
      {"timestamp:1764583200\tversion:0.9.4", signed_version_differs("0.9.4", "0.9.5")},
      {"tavorin 0.9.5", kUnsignedVersion},
  };
  for (const auto& c : cases) {
    std::string archive;
    std::string signature = signed_archive("release", &archive, c.trusted_comment);
    publish(archive, signature);
    Channel events(test_app.app, 13);
    auto result = install_update(settings(pub), std::chrono::seconds(15), events);
    ASSERT_FALSE(result) << c.trusted_comment;
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(read_text(installed), "old program") << c.trusted_comment;
  }
}

TEST_F(UpdateFromHost, ASignedArchiveWithoutTheProgramLeavesTheInstallationAsItWas) {
  std::string pub = make_key("release");
  // The signature is good, so the install gets as far as unpacking and fails with the replacement
  // file already open. The search for leftovers at the end shows that this file was removed again.
  artifact = testing::fakes::make_tar_gz({{"tavorin-0.9.5/", ""}, {"tavorin-0.9.5/README", "no program here"}});
  publish(artifact, sign("release"));
  Channel events(test_app.app, 19);
  auto result = install_update(settings(pub), std::chrono::seconds(15), events);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Could not install the update: the release archive holds no program named \"tavorin\"");
  EXPECT_EQ(read_text(installed), "old program");
  for (const auto& entry : fs::directory_iterator(dir.path))
    EXPECT_EQ(entry.path().filename().string().find(".update-"), std::string::npos) << entry.path();
}

// The download used to be held in memory whole, up to 1 GiB, whatever the
// manifest said, with one progress message per piece received.
TEST_F(UpdateFromHost, TheDownloadStopsAtTheManifestsLengthAndReportsProgressSparingly) {
  std::string pub = make_key("release");
  std::string archive;
  std::string signature = signed_archive("release", &archive);
  // The manifest names one byte less than the host serves, the smallest excess that must be
  // refused.
  publish(archive, signature, "0.9.5", archive.size() - 1);
  Channel refused_events(test_app.app, 15);
  auto refused = install_update(settings(pub), std::chrono::seconds(15), refused_events);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("Could not download the update: ", 0), 0u) << refused.error();
  EXPECT_EQ(read_text(installed), "old program");

  // Random bytes do not compress, so the archive arrives in many pieces.
  std::string noise(24u << 20, '\0');
  // A fixed start gives the same bytes on each run. It must not be zero, because shifts and xors
  // of zero stay zero and the noise would compress to almost nothing.
  uint64_t state = 88172645463325252ull;
  for (char& byte : noise) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    byte = static_cast<char>(state);
  }
  program =
      "\x7f"
      "ELF " +
      noise;
  // The program has changed, so the archive is built and signed again; the earlier signature would
  // not match it.
  signature = signed_archive("release", &archive);
  publish(archive, signature, "0.9.5", archive.size());
  // The test host keeps the messages of all installs, so the count so far marks where this one's
  // begin.
  size_t earlier = test_app.host.channel_messages().size();
  Channel events(test_app.app, 17);
  auto began = std::chrono::steady_clock::now();
  auto installed_ok = install_update(settings(pub), std::chrono::seconds(60), events);
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
  ASSERT_TRUE(installed_ok) << installed_ok.error();
  EXPECT_EQ(read_text(installed), program);
  uint64_t counted = 0;
  size_t progress_messages = 0;
  std::vector<Json> messages = test_app.host.channel_messages();
  for (size_t i = earlier; i < messages.size(); ++i) {
    const Json& message = messages[i];
    if (message["event"] != "Progress") continue;
    ++progress_messages;
    counted += message["data"]["chunkLength"].get<uint64_t>();
  }
  EXPECT_EQ(counted, archive.size());
  // One message per 100 ms, plus the first, which goes out at once, and the closing flush: 950 ms
  // allow 9 + 2 = 11. The elapsed time also covers checking and unpacking, so the bound is on the
  // generous side.
  EXPECT_LE(progress_messages, static_cast<size_t>(elapsed.count() / 100 + 2)) << elapsed.count() << " ms";
}

TEST_F(UpdateFromHost, NoNewerReleaseAndABrokenHostAnswerTheirSentences) {
  std::string pub = make_key("release");
  std::string archive;
  // An empty archive and a meaningless signature will do, since the version ends both commands
  // before either is looked at.
  publish(archive, "unused", "0.9.4");
  auto current = check_for_update(settings(pub), std::chrono::seconds(15));
  ASSERT_TRUE(current) << current.error();
  EXPECT_TRUE(current->is_null());
  Channel events(test_app.app, 11);
  // The same manifest is a plain null for a check but an error for an install, which has nothing
  // to put in place.
  EXPECT_EQ(install_update(settings(pub), std::chrono::seconds(15), events).error(), "No update is available.");

  // Replaces only the manifest; the host itself still answers, so the error names the status and
  // not a failed connection.
  host.host("/desktop/latest.json", artifact_of(404, "gone"));
  auto missing = check_for_update(settings(pub), std::chrono::seconds(15));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Could not fetch a valid release JSON from the remote: the server answered 404 Not Found");

  UpdaterSettings plain = settings(pub);
  // Nothing has to listen on this port: the settings check refuses the scheme before a request is
  // built.
  plain.endpoint = "http://127.0.0.1:1/desktop/latest.json";
  EXPECT_EQ(check_for_update(plain, std::chrono::seconds(15)).error(), kUpdaterNeedsHttps);
  EXPECT_EQ(read_text(installed), "old program");
}

TEST(InstalledExecutable, NamesTheRunningProgramsFile) {
  fs::path path = installed_executable_path();
  // An unreadable link gives an empty path, which names no existing file and would fail here as
  // well.
  EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(path.filename().string().find("(deleted)"), std::string::npos);
}

}  // namespace
}  // namespace tavorin::lib
