/*
 * Checks parsing, serializing, loading and updating of the storage config, on texts and on real
 * files in temporary directories. The parse tests are tables of texts with the expected record or
 * the exact message. The file tests look at what is left on disk after a load, a save, a failed
 * change or a writer that dies halfway. The concurrency tests count increments of `version`, so a
 * single lost update shows in the total. Forked children report through their exit codes, since a
 * failed expectation in a child would not reach the parent's results.
 */
#include "storage/storage_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "common/durable_file.h"
#include "testing/cpp/test_database.h"

namespace tavorin::storage {
namespace {

using tavorin::testing::TempDir;

// Reads in binary so that comparisons see the exact bytes. A file that cannot be opened gives an
// empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Plants a file directly, without the lock or the rename of the real writer.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Starts from the defaults, so an expected record spells out just the fields that differ.
StorageConfig with(std::function<void(StorageConfig&)> change) {
  StorageConfig c;
  change(c);
  return c;
}

// Compares complete records, so a text that changes a field it does not mention fails as well.
TEST(StorageConfigParse, AcceptedTexts) {
  struct Case {
    const char* name;
    std::string text;
    StorageConfig expected;
  };
  const std::vector<Case> cases = {
      {"empty object", "{}", StorageConfig{}},
      {"trailing line break", "{}\r\n \t", StorageConfig{}},
      {"version kept", R"({"version":7})", with([](auto& c) { c.version = 7; })},
      {"largest version", R"({"version":4294967295})", with([](auto& c) { c.version = 4294967295u; })},
      {"unknown keys skipped at every level, even twice",
       R"({"x":1,"x":[{"deep":null}],"workspace":{"mode":"custom","other":true,"customDirectory":"/w"}})",
       with([](auto& c) {
         // The repeated `x` around this object is unlisted and therefore no duplicate error;
         // `other` inside it is skipped in the same way.
         c.workspace.mode = WorkspaceMode::kCustom;
         c.workspace.custom_directory = "/w";
       })},
      {"null directory means none", R"({"filesDatabase":{"mode":"custom","customDirectory":null}})",
       with([](auto& c) { c.files_database.mode = FilesDatabaseMode::kCustom; })},
      {"wizard and legacy flag",
       R"({"installWizard":{"completed":true,"lastCompletedStep":"ollama"},"legacyAssetsMigrated":true})",
       with([](auto& c) {
         c.install_wizard = {true, "ollama"};
         c.legacy_assets_migrated = true;
       })},
      {"escapes and raw UTF-8", R"({"workspace":{"customDirectory":"C:\\Users\\\u00e9\ud83d\ude00 Zoë"}})",
       with([](auto& c) { c.workspace.custom_directory = "C:\\Users\\é😀 Zoë"; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_storage_config(c.text);
    // Stops the test here, because a failed result has no record to compare below.
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, c.expected);
  }
}

TEST(StorageConfigParse, RefusedTextsNameLineAndColumn) {
  // Syntax errors name the spot where reading stopped: `{"version":1` has 12 characters, so its
  // missing brace is reported at column 13. Mapping errors name the start of the value, except a
  // duplicate, which names the second key. A byte order mark is not skipped, so it fails as the
  // first character.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{}x", "trailing characters at line 1 column 3"},
      {"{\"version\":1", "EOF while parsing an object at line 1 column 13"},
      {R"({"workspace":{"mode":"Custom"}})",
       "unknown variant `Custom`, expected `default` or `custom` at line 1 column 22"},
      {R"({"filesDatabase":{"mode":"default"}})",
       "unknown variant `default`, expected `same-as-workspace` or `custom` at line 1 column 26"},
      {"{\n  \"installWizard\": {\"lastCompletedStep\": null}\n}",
       "invalid type: null, expected a string at line 2 column 42"},
      {R"({"version":1,"version":2})", "duplicate field `version` at line 1 column 14"},
      {R"({"workspace":{"mode":"default","mode":"custom"}})", "duplicate field `mode` at line 1 column 32"},
      {R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 12"},
      {R"({"version":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 12"},
      {R"({"version":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 12"},
      {R"({"version":null})", "invalid type: null, expected u32 at line 1 column 12"},
      {R"({"legacyAssetsMigrated":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 25"},
      {R"({"workspace":[]})", "invalid type: sequence, expected struct WorkspaceConfig at line 1 column 14"},
      {"[]", "invalid type: sequence, expected struct StorageConfig at line 1 column 1"},
      {"{\"a\":\"\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7"},
      {"{\"a\":\"\xFF\"}", "invalid unicode code point at line 1 column 7"},
      {R"({"a":tru})", "expected ident at line 1 column 9"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {std::string(200, '[') + std::string(200, ']'), "recursion limit exceeded at line 1 column 129"},
  };
  for (const auto& [text, cause] : cases) {
    SCOPED_TRACE(text);
    auto parsed = parse_storage_config(text);
    ASSERT_FALSE(parsed);
    // Compares the full message, so the wording and the position are both part of the contract.
    EXPECT_EQ(parsed.error(), "Could not parse storage config: " + cause);
  }
}

// Compares the full text, so another key order, another indent or a final line break fails the
// test.
TEST(StorageConfigFile, DefaultsAreWrittenByteExact) {
  EXPECT_EQ(serialize_storage_config(StorageConfig{}),
            "{\n"
            "  \"version\": 1,\n"
            "  \"workspace\": {\n"
            "    \"mode\": \"default\",\n"
            "    \"customDirectory\": null\n"
            "  },\n"
            "  \"filesDatabase\": {\n"
            "    \"mode\": \"same-as-workspace\",\n"
            "    \"customDirectory\": null\n"
            "  },\n"
            "  \"installWizard\": {\n"
            "    \"completed\": false,\n"
            "    \"lastCompletedStep\": \"welcome\"\n"
            "  },\n"
            "  \"legacyAssetsMigrated\": false\n"
            "}");
}

TEST(StorageConfigFile, MissingFileOrBrokenLinkReadsAsDefaultsAndCreatesNothing) {
  TempDir dir;
  // The directory itself is missing too; a load must neither fail nor create it.
  auto missing = load_storage_config(dir.path() / "app");
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, StorageConfig{});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "app"));

  // The link exists but its target does not. stat follows it and reports ENOENT, just as for a
  // missing file.
  std::filesystem::create_symlink(dir.path() / "gone", dir.path() / kStorageConfigFileName);
  auto broken = load_storage_config(dir.path());
  ASSERT_TRUE(broken);
  EXPECT_EQ(*broken, StorageConfig{});
}

TEST(StorageConfigFile, UnreadableFileAnswersReadSentence) {
  TempDir dir;
  // A directory under the file's name cannot be read as a file even by root, whom permission bits
  // would not stop.
  std::filesystem::create_directory(dir.path() / kStorageConfigFileName);
  auto loaded = load_storage_config(dir.path());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "Could not read storage config: Is a directory");
}

TEST(StorageConfigFile, SaveRoundTripsAndDropsUnknownKeys) {
  TempDir dir;
  // Names the mode without a customDirectory, which loads as no directory; the change below fills
  // it in.
  write_file(dir.path() / kStorageConfigFileName, R"({"version":7,"extra":{"a":1},"workspace":{"mode":"custom"}})");
  auto saved = update_storage_config(dir.path(), [](StorageConfig& c) {
    c.workspace.custom_directory = "D:\\Work\\Zoë";
    c.install_wizard.last_completed_step = "storage";
    return ok_status();
  });
  ASSERT_TRUE(saved) << saved.error();
  std::string text = read_file(dir.path() / kStorageConfigFileName);
  EXPECT_EQ(text.find("extra"), std::string::npos);
  // The needle is a raw string, so it shows the file's own text: backslashes doubled by JSON
  // escaping, the `ë` left as it is.
  EXPECT_NE(text.find(R"("customDirectory": "D:\\Work\\Zoë")"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '}');
  // The change did not touch the version, so finding 7 shows that the update started from the file
  // and not from the defaults.
  EXPECT_NE(text.find("\"version\": 7"), std::string::npos);
  auto reloaded = load_storage_config(dir.path());
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(*reloaded, *saved);
}

// Looks for storage.json alone, because the lock file is created before the change runs and stays
// in the directory.
TEST(StorageConfigFile, FailingChangeSavesNothing) {
  TempDir dir;
  auto result = update_storage_config(dir.path(), [](StorageConfig&) -> Status { return fail("no"); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "no");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kStorageConfigFileName));
}

// A plain in-place write could leave an empty or torn file after a crash, and
// then every later start failed to parse it.
TEST(StorageConfigFile, WriterKilledBeforeRenameLeavesOldFileIntact) {
  // Saves one config, lets a child die while saving another, then expects the first one byte for
  // byte.
  TempDir dir;
  StorageConfig old_config;
  old_config.install_wizard.last_completed_step = "device";
  ASSERT_TRUE(save_storage_config(dir.path(), old_config));
  std::string before = read_file(dir.path() / kStorageConfigFileName);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Set after the fork, so the hook exists in the child's memory alone and the parent's saves
    // are unaffected. It ends the process when the new text is written but not yet renamed into
    // place.
    tavorin::testing_hooks::before_durable_rename = [] { _exit(9); };
    StorageConfig next;
    next.legacy_assets_migrated = true;
    (void)save_storage_config(dir.path(), next);
    // Reached only if the hook did not fire; the parent then sees 0 instead of 9 and fails, so the
    // test cannot pass without the interruption.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 9) << "the writer did not stop between write and rename";
  EXPECT_EQ(read_file(dir.path() / kStorageConfigFileName), before);
  // The child held the file lock when it died; the kernel dropped it with the process. The load
  // would not have waited for it anyway.
  auto loaded = load_storage_config(dir.path());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(*loaded, old_config);
}

// Without one lock from load to save, concurrent commands lost each other's change.
TEST(StorageConfigFile, ConcurrentUpdatesLoseNothing) {
  TempDir dir;
  // 8 threads with 25 updates make 200 increments. There is no file at first, so the count starts
  // from the default version 1 and has to end at 201.
  constexpr int kThreads = 8, kUpdates = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kUpdates; ++i)
        ASSERT_TRUE(update_storage_config(dir.path(), [](StorageConfig& c) {
          // Reads and writes the same field, so two updates that loaded the same version would end
          // with one increment missing.
          ++c.version;
          return ok_status();
        }));
    });
  // Joined before the final load, so no update is still under way when the total is read.
  for (auto& t : threads) t.join();
  auto loaded = load_storage_config(dir.path());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->version, 1u + kThreads * kUpdates);
  // Besides the lock file, which stays on purpose, storage.json must be the one entry left.
  size_t entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename() != kStorageConfigLockFileName) ++entries;
  EXPECT_EQ(entries, 1u) << "temporary files were left behind";
}

// The lock used to be a mutex of one process: a second process on the same
// profile loaded, changed and saved over changes it had never seen.
TEST(StorageConfigFile, UpdatesFromSeveralProcessesLoseNothing) {
  TempDir dir;
  // 4 processes with 40 updates make 160 increments on top of the default 1, so the expected
  // version is 161.
  constexpr int kProcesses = 4, kUpdates = 40;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // After the fork each process has its own copy of the mutex, which no longer keeps them apart;
    // the file lock has to do that.
    pid_t child = fork();
    if (child == 0) {
      // A failed update ends the child with code 3, which the parent's check below turns into a
      // failure.
      for (int i = 0; i < kUpdates; ++i)
        if (!update_storage_config(dir.path(), [](StorageConfig& c) {
              ++c.version;
              return ok_status();
            }))
          _exit(3);
      // The child has to end here, or it would carry on with the outer loop and fork children of
      // its own.
      _exit(0);
    }
    children.push_back(child);
  }
  // All children must have finished before the load, or the total could be read too early.
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto loaded = load_storage_config(dir.path());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->version, 1u + kProcesses * kUpdates);
}

// A FIFO in place of storage.json used to block the start for ever.
TEST(StorageConfigFile, AnythingButARegularFileIsRefusedWithoutBlocking) {
  TempDir dir;
  auto path = dir.path() / kStorageConfigFileName;
  // No process opens the FIFO for writing, so an ordinary blocking open for reading would hang the
  // test instead of failing it.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  auto loaded = load_storage_config(dir.path());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "Could not read storage config: " + path.string() + " is not a regular file");
  // The name has to be free, because create_symlink fails on an existing entry.
  std::filesystem::remove(path);
  // This device never reports an end, so a reader that accepted it would collect zeros without
  // stopping. The link is followed and its target's type refused, while the message names the
  // link's own path.
  std::filesystem::create_symlink("/dev/zero", path);
  auto device = load_storage_config(dir.path());
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(), "Could not read storage config: " + path.string() + " is not a regular file");
}

}  // namespace
}  // namespace tavorin::storage
