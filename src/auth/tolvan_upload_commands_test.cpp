/*
 * Runs uploads against a fake hosted service and checks both the returned answer and the service's
 * log of requests. Each test makes its own account state and its own temporary root holding one
 * recordings folder, and passes that root in place of the system's. The log is cleared before the
 * uploads whose requests are counted, so earlier traffic does not disturb the numbers. Between
 * them the tests cover the form's parts, the single retry, the refused paths and a missing
 * sign-in.
 */
#include "auth/tolvan_upload_commands.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include "auth/session_refresh.h"
#include "testing/cpp/account_fixture.h"
#include "testing/cpp/speech_fixtures.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin::auth {
namespace {

using testing::AccountFixture;
using testing::fakes::requests_to;

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  // The high four bits come first: a byte of 0x3c appends "3" and then "c".
  for (unsigned char b : digest) out += {kHex[b >> 4], kHex[b & 15]};
  return out;
}

// A temporary folder standing in for the system's, with one recordings folder.
struct Recordings {
  // Must stay declared before `folder`, whose initialiser reads it; members are initialised in
  // order of declaration.
  testing::TempDir root;
  std::filesystem::path folder = root.path() / "tavorin-recordings-Ab12Cd";
  std::string audio = testing::wav_bytes(testing::sine_samples(0.5, 0.3));
  Recordings() {
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
  }
  // Writes the same audio under whatever name is asked for, so differences in the sent content
  // type come from the name alone.
  std::string add(const std::string& name) {
    testing::write_file(folder / name, audio);
    return (folder / name).string();
  }
};

// "name" with its file name and type, or "name=value" for a text part.
std::vector<std::string> describe(const Json& parts) {
  std::vector<std::string> out;
  for (const auto& p : parts)
    out.push_back(p["fileName"].is_null() ? p["name"].get<std::string>() + "=" + p["value"].get<std::string>()
                                          : p["name"].get<std::string>() + ":" + p["fileName"].get<std::string>() +
                                                ":" + p["contentType"].get<std::string>());
  return out;
}

TEST(TolvanUpload, SendsTheFormItsArgumentsAskFor) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  auto state = f.make_state();
  Recordings r;
  struct Case {
    const char* file;
    // Sets the optional parts after the path and model are in place; an empty body leaves them all
    // unset.
    std::function<void(TolvanUpload&)> fill;
    std::vector<std::string> parts;
  };
  // An empty language and a false flag are still sent, because they were given. The extension is
  // matched without regard to case, as "X.WAV" shows, and an unlisted or absent one falls back to
  // application/octet-stream. Quotes in a file name arrive as %22. The parts are compared in
  // order, so the file comes first and the model second.
  const std::vector<Case> cases = {
      {"meeting.wav", [](TolvanUpload&) {}, {"file:meeting.wav:audio/wav", "model=standard"}},
      {"X.WAV",
       [](TolvanUpload& u) {
         u.source_type = "upload";
         u.language = "";
         u.prompt = "names: Ann";
         u.diarization_requested = false;
         u.client_job_id = "job-1";
       },
       {"file:X.WAV:audio/wav", "model=standard", "sourceType=upload", "language=", "prompt=names: Ann",
        "diarizationRequested=false", "clientJobId=job-1"}},
      {"voice.amr",
       [](TolvanUpload& u) { u.diarization_requested = true; },
       {"file:voice.amr:application/octet-stream", "model=standard", "diarizationRequested=true"}},
      {"noext", [](TolvanUpload&) {}, {"file:noext:application/octet-stream", "model=standard"}},
      {"say \"hi\".wav", [](TolvanUpload&) {}, {"file:say %22hi%22.wav:audio/wav", "model=standard"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The state and the fake are shared by all rows, so the log is emptied for the single-request
    // check below to hold for each.
    f.fake.clear_requests();
    TolvanUpload upload{r.add(c.file), "standard"};
    c.fill(upload);
    auto answer = send_tolvan_upload(*state, upload, r.root.path());
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["transcriptText"], "Welcome to the weekly review.");
    // The hash is the one the service computed, which shows that the streamed bytes arrived whole
    // and unchanged.
    EXPECT_EQ((*answer)["received"]["sha256"], sha256_hex(r.audio));
    auto sent = requests_to(f.fake.requests(), "/v1/velomar/tolvan/transcribe");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(describe(sent[0]["parts"]), c.parts);
    EXPECT_EQ(sent[0]["parts"][0]["size"], r.audio.size());
    EXPECT_EQ(sent[0]["headers"].value("authorization", ""), "Bearer " + state->session()->access_token);
  }
}

TEST(TolvanUpload, ARefusedTokenIsRenewedAndTheFileOpenedAndSentAgain) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  auto state = f.make_state();
  Recordings r;
  std::string path = r.add("meeting.wav");
  // Obtains the session before the log is cleared. A refresh made at the start of the upload would
  // otherwise be logged first and shift the positions checked below.
  ASSERT_TRUE(valid_session(*state).ok());
  f.fake.clear_requests();
  // Queues one 401 for the upload route, so the first attempt is refused and the second gets the
  // normal answer.
  f.fake.next({{"path", "/v1/velomar/tolvan/transcribe"}, {"status", 401}, {"body", ""}});
  auto answer = send_tolvan_upload(*state, {path, "lite"}, r.root.path());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["model"], "lite");
  auto log = f.fake.requests();
  // The refused upload, the refresh and the repeated upload, in that order.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1]["target"], "/v1/auth/refresh");
  // Both attempts must carry the complete file. A retry that reused the spent body would show a
  // different hash at position 2.
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(log[i]["target"], "/v1/velomar/tolvan/transcribe");
    EXPECT_EQ(log[i]["parts"][0]["sha256"], sha256_hex(r.audio)) << i;
  }

  // A second refusal is final.
  f.fake.clear_requests();
  // Two refusals cover the first attempt and its retry; the count at the end shows that no third
  // upload follows.
  f.fake.next({{"path", "/v1/velomar/tolvan/transcribe"}, {"status", 401}, {"body", ""}, {"times", 2}});
  auto twice = send_tolvan_upload(*state, {path, "lite"}, r.root.path());
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.error(), "Access token expired.");
  EXPECT_EQ(requests_to(f.fake.requests(), "/v1/velomar/tolvan/transcribe").size(), 2u);
}

TEST(TolvanUpload, OnlyARecordingCopyIsSentAndNothingElseReachesTheService) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  auto state = f.make_state();
  Recordings r;
  std::string inside = r.add("meeting.wav");
  std::filesystem::create_directory(r.root.path() / "elsewhere");
  testing::write_file(r.root.path() / "elsewhere" / "secret.wav", "private");
  std::filesystem::create_directory(r.folder / "nested");
  testing::write_file(r.folder / "nested" / "deep.wav", "x");
  // The link has an acceptable name and place, but its target lies outside the recordings folder,
  // and the target is what counts.
  std::filesystem::create_symlink(r.root.path() / "elsewhere" / "secret.wav", r.folder / "link.wav");
  std::filesystem::create_directory(r.root.path() / "tavorin-recordings-shared");
  std::filesystem::create_symlink(r.folder, r.root.path() / "tavorin-recordings-alias");
  ::mkfifo((r.folder / "pipe.wav").c_str(), 0600);
  struct Case {
    std::string path;
    std::string sentence;
  };
  // A path that does not resolve, the empty one included, gives the system's sentence; one that
  // resolves to the wrong place or kind gives the fixed refusal. "nested/.." resolves to the
  // recordings folder itself, which sits directly in the root and so fails like the folder given
  // by name. The pipe is in the right place and is refused for its kind.
  const std::vector<Case> cases = {
      {(r.folder / "missing.wav").string(), "No such file or directory"},
      {(r.root.path() / "elsewhere" / "secret.wav").string(), kNotARecording},
      {(r.folder / "link.wav").string(), kNotARecording},
      {(r.folder / "nested" / "deep.wav").string(), kNotARecording},
      {(r.folder / "nested" / "..").string(), kNotARecording},
      {r.folder.string(), kNotARecording},
      {(r.folder / "pipe.wav").string(), kNotARecording},
      {(r.folder / ".." / "elsewhere" / "secret.wav").string(), kNotARecording},
      {"/etc/passwd", kNotARecording},
      {"", "No such file or directory"},
  };
  f.fake.clear_requests();
  for (const Case& c : cases) {
    auto answer = send_tolvan_upload(*state, {c.path, "lite"}, r.root.path());
    ASSERT_FALSE(answer.ok()) << c.path;
    EXPECT_EQ(answer.error(), c.sentence) << c.path;
  }
  // Looked at once after all the cases. Since the path is checked before the session, not even a
  // token refresh may appear.
  EXPECT_TRUE(f.fake.requests().empty());
  // A link to the folder itself resolves to the real folder and is fine.
  EXPECT_EQ(
      resolve_uploadable_recording((r.root.path() / "tavorin-recordings-alias" / "meeting.wav").string(), r.root.path())
          .value(),
      std::filesystem::canonical(inside));
}

TEST(TolvanUpload, TheCommandReadsItsArgumentsAndNeedsASession) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  // No sign-in comes before this, so the recording passes the path check and the upload stops at
  // the session step, before any request is made.
  auto state = f.make_state();
  Recordings r;
  auto answer = send_tolvan_upload(*state, {r.add("meeting.wav"), "lite"}, r.root.path());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Please sign in again.");
  EXPECT_TRUE(f.fake.requests().empty());
}

}  // namespace
}  // namespace tavorin::auth
