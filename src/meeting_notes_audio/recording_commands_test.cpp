/*
 * Runs the recording commands by name through a test application, over storage in a temporary
 * workspace and with TMPDIR set to a folder of the test's own. Recordings are saved through the
 * command, then checked through the other commands, through direct queries and reads of the files
 * database, and through the files left on disk. The staging limits, the sweep and the folder
 * creation are also tested directly, with small limits and with folders whose times are set back,
 * so no test has to wait or record at length.
 */
#include "meeting_notes_audio/recording_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "files/files_test_support.h"
#include "files/recording_store.h"
#include "meeting_notes_audio/recording_copies.h"
#include "meeting_notes_audio/recording_staging.h"
#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/test_app.h"

namespace tavorin::meeting_notes_audio {
namespace {

namespace fs = std::filesystem;
using tavorin::testing::invoke;
using tavorin::testing::TestApp;
using tavorin::testing::fakes::ScopedEnv;

// Storage in a temporary workspace and the system temporary folder pointed at a
// folder of the test's own, so copy folders can be counted.
struct RecordingFixture {
  files::test::HeldTestStorage held;
  files::test::TempDir temp;
  // The member order matters: this reads the path of temp, so temp must be built first.
  // Destruction runs in reverse, so the application goes before the environment setting and the
  // folders it works with.
  ScopedEnv tmpdir{"TMPDIR", temp.path().string()};
  TestApp t;

  // Lists direct entries only, so a copy folder counts once whatever it holds.
  std::vector<fs::path> entries() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(temp.path())) found.push_back(entry.path());
    return found;
  }
  // A failed ASSERT in a helper returns from the helper alone; the calling test goes on after it.
  void save(const std::string& session, const std::vector<int16_t>& samples) {
    auto saved = invoke(t.app, "save_recording_wav",
                        {{"samples", samples}, {"sampleRate", 16000}, {"sessionId", session}, {"projectId", "p"}});
    ASSERT_TRUE(saved->ok) << saved->body;
  }
};

// lstat reports on a link itself rather than its target. The mask drops the file type and keeps
// the permission, set-id and sticky bits, so a private folder gives exactly 0700.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Sets the time back from now. Call it after the folder's content is written, since adding an
// entry renews the folder's own time.
void age(const fs::path& path, std::chrono::hours by) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - by);
}

TEST(RecordingCommands, NullIdsGetAFreshSessionAndTheUnknownProject) {
  RecordingFixture f;
  auto saved = invoke(f.t.app, "save_recording_wav",
                      {{"samples", {1, 2, 3}}, {"sampleRate", 16000}, {"sessionId", nullptr}, {"projectId", nullptr}});
  ASSERT_TRUE(saved->ok) << saved->body;
  auto body = Json::parse(saved->body);
  auto id = body["assetId"].get<std::string>();
  // The fixed 4 is the UUID version, and the 8, 9, a or b that opens the fourth group is its
  // variant.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  EXPECT_EQ(body["storageUri"], "tavorin-files://recording/" + id);
  EXPECT_EQ(files::test::query_text(f.held.location(), "SELECT project_id FROM file_assets WHERE id = '" + id + "'"),
            kUnknownProject);

  // Unlike null, an empty sessionId is used as given, and the bare prefix then addresses that
  // recording.
  auto empty = invoke(f.t.app, "save_recording_wav", {{"samples", {4}}, {"sampleRate", 16000}, {"sessionId", ""}});
  ASSERT_TRUE(empty->ok) << empty->body;
  EXPECT_EQ(Json::parse(empty->body)["assetId"], "");
  auto meta = invoke(f.t.app, "read_recording_wav_meta", {{"path", "tavorin-files://recording/"}});
  // One sample at 16000 Hz lasts 0.0625 ms, which is reported as 0.
  EXPECT_EQ(meta->body, R"({"durationMs":0,"sampleRate":16000,"sampleCount":1})");
}

TEST(RecordingCommands, TextThatIsNoRecordingUriIsRefusedAndCreatesNothing) {
  RecordingFixture f;
  // A real recording named s gives the refused texts something to reach if one of them were
  // matched too loosely.
  f.save("s", {1, 2});
  struct Case {
    const char* name;
    std::string text;
    // True for texts that carry the exact recording prefix. Only the resolve command must refuse
    // those with its own sentence, so the other two commands are not tried on them.
    bool uri_for_meta_and_delete;
  };
  const Case cases[] = {
      {"document URI", "tavorin-files://document/s", false},
      {"file path", "/home/user/recording.wav", false},
      {"scheme in capitals", "TAVORIN-FILES://recording/s", false},
      {"slash in the id", "tavorin-files://recording/../s", true},
      {"backslash in the id", "tavorin-files://recording/..\\s", true},
      {"colon in the id", "tavorin-files://recording/c:s", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto resolved = invoke(f.t.app, "resolve_recording_path", {{"pathOrUri", c.text}});
    EXPECT_FALSE(resolved->ok);
    EXPECT_EQ(resolved->body, kLegacyPathNeedsImport);
    if (c.uri_for_meta_and_delete) continue;
    EXPECT_EQ(invoke(f.t.app, "read_recording_wav_meta", {{"path", c.text}})->body, kUnreadableLegacyPath);
    EXPECT_EQ(invoke(f.t.app, "delete_meeting_recording", {{"path", c.text}})->body, kOnlyManagedRecordings);
  }
  // A refusal has to come before the copy folder is made, so the temporary folder is still empty.
  EXPECT_TRUE(f.entries().empty());
  // The recording outlived the refused deletes with both its samples.
  EXPECT_EQ(invoke(f.t.app, "read_recording_wav_meta", {{"path", "tavorin-files://recording/s"}})->body,
            R"({"durationMs":0,"sampleRate":16000,"sampleCount":2})");
}

TEST(RecordingCommands, EachResolveWritesAPrivateCopyInAFolderOfItsOwn) {
  RecordingFixture f;
  // Five stored chunks, so the copy's workers each place more than one.
  std::vector<int16_t> samples(files::kRecordingChunkBytes * 2 + 5);
  // At two bytes a sample this fills four chunks and ten bytes of a fifth. As 37 is odd, the
  // values repeat only after 65536 samples, so a smaller shift shows up in the byte comparison
  // below.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 37);
  f.save("meeting-1", samples);

  std::vector<fs::path> paths;
  for (int i = 0; i < 2; ++i) {
    auto resolved = invoke(f.t.app, "resolve_recording_path", {{"pathOrUri", "tavorin-files://recording/meeting-1"}});
    ASSERT_TRUE(resolved->ok) << resolved->body;
    paths.emplace_back(Json::parse(resolved->body).get<std::string>());
  }
  // Two resolves of the same asset must not share a file, or one caller could remove or read the
  // other's copy.
  ASSERT_NE(paths[0], paths[1]);
  for (const auto& path : paths) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(path.filename(), "meeting-1.wav");
    // The file's grandparent is the temporary folder, so the copy folder lies directly in it,
    // where the sweep looks.
    EXPECT_EQ(path.parent_path().parent_path(), f.temp.path());
    EXPECT_TRUE(std::regex_match(path.parent_path().filename().string(),
                                 std::regex("tavorin-recordings-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                            "[0-9a-f]{12}")));
    EXPECT_EQ(mode_of(path.parent_path()), 0700);
    EXPECT_EQ(mode_of(path), 0600);
    // The three letters ask for the sample rate, the channel count and the sample count, read back
    // from the written file.
    EXPECT_EQ(files::test::soxi("r", path), "16000");
    EXPECT_EQ(files::test::soxi("c", path), "1");
    EXPECT_EQ(files::test::soxi("s", path), std::to_string(samples.size()));
  }
  // Compares the whole file, header and samples, with a WAV built in memory, which would expose a
  // chunk written at the wrong place.
  std::ifstream in(paths[0], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, files::test::pcm16_wav(1, 16000, samples));

  auto unknown = invoke(f.t.app, "resolve_recording_path", {{"pathOrUri", "tavorin-files://recording/nothing"}});
  ASSERT_TRUE(unknown->ok) << unknown->body;
  // 44 bytes are a plain PCM WAV header with no samples: 12 for RIFF, 24 for the format chunk and
  // 8 for the head of the data chunk.
  EXPECT_EQ(fs::file_size(Json::parse(unknown->body).get<std::string>()), 44u);
}

TEST(RecordingCommands, ASaveWithAStagingPutsTheStagedSamplesFirstAndTakesThem) {
  RecordingFixture f;
  // Two calls with the same staging id must join their pieces in call order, giving 1 to 5.
  for (const auto& piece : {std::vector<int16_t>{1, 2, 3}, std::vector<int16_t>{4, 5}}) {
    auto staged = invoke(f.t.app, "stage_recording_samples", {{"stagingId", "capture-1"}, {"samples", piece}});
    ASSERT_TRUE(staged->ok) << staged->body;
  }
  Json save = {{"samples", {6}},
               {"sampleRate", 16000},
               {"sessionId", "meeting-1"},
               {"projectId", "p"},
               {"stagingId", "capture-1"}};
  auto saved = invoke(f.t.app, "save_recording_wav", save);
  ASSERT_TRUE(saved->ok) << saved->body;
  auto wav = files::read_recording_wav_bytes(f.held.location(), "meeting-1");
  ASSERT_TRUE(wav.ok()) << wav.error();
  // The sample sent with the save itself, 6, comes last.
  EXPECT_EQ(*wav, files::test::pcm16_wav(1, 16000, {1, 2, 3, 4, 5, 6}));

  // Taken: a second save of the same staging is refused and stores nothing new.
  save["sessionId"] = "meeting-2";
  auto again = invoke(f.t.app, "save_recording_wav", save);
  EXPECT_FALSE(again->ok);
  EXPECT_EQ(again->body, kStagedRecordingGone);
  // An unknown asset answers zero samples but still a rate of 16000, so this shows that nothing
  // was stored for meeting-2.
  EXPECT_EQ(invoke(f.t.app, "read_recording_wav_meta", {{"path", "tavorin-files://recording/meeting-2"}})->body,
            R"({"durationMs":0,"sampleRate":16000,"sampleCount":0})");
}

TEST(RecordingStaging, KeepsItsLimitsAndGivesUpTheOldestStaging) {
  // At most 4 samples in a staging and at most 2 stagings at once.
  RecordingStaging staging(4, 2);
  ASSERT_TRUE(staging.append("a", std::vector<int16_t>{1, 2, 3}).ok());
  // Three held and two more would make five, above the limit of four, so the whole piece is
  // refused.
  auto over = staging.append("a", std::vector<int16_t>{4, 5});
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), kStagedRecordingTooLong);
  // One more sample still fits, which shows that the refused piece left nothing behind.
  ASSERT_TRUE(staging.append("a", std::vector<int16_t>{4}).ok());
  ASSERT_TRUE(staging.append("b", std::vector<int16_t>{7}).ok());
  // A third staging exceeds the limit of two, so a, the first one begun, is dropped to make room.
  ASSERT_TRUE(staging.append("c", std::vector<int16_t>{8}).ok());
  EXPECT_FALSE(staging.take("a").ok());
  staging.discard("b");
  EXPECT_FALSE(staging.take("b").ok());
  auto c = staging.take("c");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(*c, std::vector<int16_t>{8});
}

TEST(RecordingCommands, DeleteRemovesTheAssetAndAnswersNullForAnUnknownOne) {
  RecordingFixture f;
  f.save("gone", {1, 2, 3, 4});
  EXPECT_EQ(invoke(f.t.app, "delete_meeting_recording", {{"path", "tavorin-files://recording/gone"}})->body, "null");
  // This was the only recording in the database, so any chunk left over would be one the delete
  // missed.
  EXPECT_EQ(files::test::query_text(f.held.location(), "SELECT count(*) FROM file_chunks"), "0");
  EXPECT_EQ(invoke(f.t.app, "delete_meeting_recording", {{"path", "tavorin-files://recording/never"}})->body, "null");
}

// Copies used to pile up in the temporary folder, one whole meeting per engine call.
TEST(RecordingCopies, TheSweepRemovesOnlyTheUsersOwnDayOldCopyFolders) {
  files::test::TempDir temp;
  const fs::path root = temp.path();
  // Makes a folder with a file in it and sets its age last, because writing the file would make
  // the folder new again.
  auto folder = [&](const std::string& name, std::chrono::hours old) {
    fs::create_directory(root / name);
    std::ofstream(root / name / "x.wav") << "RIFF";
    age(root / name, old);
    return root / name;
  };
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  // Each folder below differs from a stale copy in one way or another. This one is an hour past
  // the 24-hour limit with a matching name, so it alone may go.
  auto stale = folder("tavorin-recordings-" + uuid, std::chrono::hours(25));
  auto fresh = folder("tavorin-recordings-1b4e28ba-2fa1-41d2-883f-0016d3cca427", std::chrono::hours(1));
  // Old enough, but the text after the prefix is no UUID.
  auto other_name = folder("tavorin-recordings-not-a-uuid", std::chrono::hours(48));
  auto unrelated = folder("tavorin-exports-" + uuid, std::chrono::hours(48));
  auto target = folder("linked-target", std::chrono::hours(48));
  // The link's name fits the pattern, yet it is no directory. Neither the link nor the folder it
  // points to may be touched.
  fs::create_directory_symlink(target, root / "tavorin-recordings-6ba7b810-9dad-41d1-80b4-00c04fd430c8");
  auto now = std::chrono::system_clock::now();

  EXPECT_EQ(sweep_stale_recording_copies(root, ::geteuid() + 1, now), 0u);  // as another user: nothing of theirs
  EXPECT_TRUE(fs::exists(stale));
  EXPECT_EQ(sweep_stale_recording_copies(root, ::geteuid(), now), 1u);
  EXPECT_FALSE(fs::exists(stale));
  // Looking for the file inside, not just the folder, also catches a sweep that emptied a folder
  // it should keep.
  for (const auto& kept : {fresh, other_name, unrelated, target}) EXPECT_TRUE(fs::exists(kept / "x.wav")) << kept;
  EXPECT_TRUE(fs::is_symlink(root / "tavorin-recordings-6ba7b810-9dad-41d1-80b4-00c04fd430c8"));
}

TEST(RecordingCopies, ANewCopySweepsStaleOnesFirst) {
  RecordingFixture f;
  f.save("m", {1});
  auto stale = f.temp.path() / "tavorin-recordings-0f8fad5b-d9cb-469f-a165-70867728950e";
  fs::create_directory(stale);
  // Thirty hours is past the 24-hour limit, so the next resolve has to remove this folder.
  age(stale, std::chrono::hours(30));
  auto resolved = invoke(f.t.app, "resolve_recording_path", {{"pathOrUri", "tavorin-files://recording/m"}});
  ASSERT_TRUE(resolved->ok) << resolved->body;
  EXPECT_FALSE(fs::exists(stale));
  // Only the new copy's folder is left.
  EXPECT_EQ(f.entries().size(), 1u);
}

TEST(RecordingCopies, ACopyFolderIsMadeAloneAndPrivate) {
  files::test::TempDir temp;
  auto made = create_recording_copy_folder(temp.path());
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(mode_of(*made), 0700);
  // Only the last folder is created, so a missing root is an error and not something to be filled
  // in.
  auto missing = create_recording_copy_folder(temp.path() / "absent");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::string(kCreateCopyFolderFailed) + "No such file or directory");
}

}  // namespace
}  // namespace tavorin::meeting_notes_audio
