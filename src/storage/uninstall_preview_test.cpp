/*
 * Checks the preview against real files in a temporary root. Most tests write a storage.json or
 * some data files, build the preview through the fixture's helper and look up single parts by id.
 * The last one goes through the registered command, to check that the folders come from the XDG
 * variables and the executable from the running process.
 */
#include "storage/uninstall_preview.h"

#include <gtest/gtest.h>

#include "storage/storage_test_support.h"
#include "testing/cpp/test_app.h"

namespace tavorin::storage {
namespace {

using namespace test;

// Adds a data folder beside the config folder of the base fixture. It is not created here, so
// tests that write no models also cover a missing models folder, which measures 0.
class UninstallPreview : public StorageFixture {
 protected:
  fs::path a = root.path() / "data/app.tavorin.desktop";
  Json preview(const fs::path& exe = "/usr/lib/tavorin/tavorin") {
    // EXPECT is used because ASSERT cannot return from a function with a result. On failure the
    // caller gets a null Json.
    auto r = build_uninstall_preview({c, a, exe});
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json();
  }
  // Returns a reference into p, so p must outlive it: tests keep the preview in a named variable,
  // or use the part within the same expression. An unknown id gives a shared null value.
  static const Json& component(const Json& p, const std::string& id) {
    for (const auto& c : p["components"])
      if (c["id"] == id) return c;
    static Json none;
    return none;
  }
};

TEST_F(UninstallPreview, DefaultStorageOnly) {
  make_marked_db(d / "tavorin.db", "ws");
  write_text(c / "storage.json", "{}");
  Json p = preview();
  std::vector<std::string> keys;
  for (auto& [key, value] : p.items()) keys.push_back(key);
  // Comparing the full list also proves that appBundlePath and windowsUninstallCommand are absent
  // here, as neither has a value.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"platform", "installMethod", "appVersion", "appConfigDir", "appDataDir",
                                      "appExecutablePath", "defaultWorkspaceDir", "defaultWorkspaceDb",
                                      "defaultFilesDb", "isActiveWorkspaceAtDefault", "isActiveFilesDbAtDefault",
                                      "customLocations", "components", "platformCompleteSteps", "primaryRevealPath"}));
  EXPECT_EQ(p["platform"], "linux");
  EXPECT_EQ(p["installMethod"], "linuxUnknown");
  EXPECT_EQ(p["appVersion"], TAVORIN_VERSION);
  EXPECT_EQ(p["appConfigDir"], c.string());
  EXPECT_EQ(p["appDataDir"], a.string());
  EXPECT_EQ(p["primaryRevealPath"], c.string());
  EXPECT_EQ(p["isActiveWorkspaceAtDefault"], true);
  EXPECT_EQ(p["isActiveFilesDbAtDefault"], true);
  EXPECT_EQ(p["customLocations"], Json::array());

  std::vector<std::string> ids;
  for (const auto& c : p["components"]) ids.push_back(c["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"application", "workspace-db", "files-db", "app-config",
                                           "transcription-models", "sign-in-data"}));
  EXPECT_EQ(component(p, "application"),
            (Json{{"id", "application"},
                  {"label", "Tavorin application"},
                  {"description", "Remove Tavorin with your system's package manager after this wizard finishes."},
                  {"byteSize", 0},
                  {"checkedByDefault", true},
                  {"removable", false},
                  {"disabledReason", kApplicationRemovedManually}}));
  const Json& ws = component(p, "workspace-db");
  EXPECT_EQ(ws["label"], "Default workspace database (current)");
  EXPECT_EQ(ws["description"], (d / "tavorin.db").string());
  // The marked database is closed without a checkpoint, so its -wal and -shm files remain and
  // belong to the expected sum.
  EXPECT_EQ(ws["byteSize"], fs::file_size(d / "tavorin.db") + fs::file_size(d / "tavorin.db-wal") +
                                fs::file_size(d / "tavorin.db-shm"));
  EXPECT_EQ(ws["checkedByDefault"], true);
  EXPECT_FALSE(ws.contains("disabledReason"));
  EXPECT_EQ(component(p, "files-db")["label"], "Default files database (current)");
  // The size 2 is the text "{}" written above. The whole object is compared, so an unexpected
  // disabledReason would fail here.
  EXPECT_EQ(component(p, "app-config"), (Json{{"id", "app-config"},
                                              {"label", "Application settings"},
                                              {"description", (c / "storage.json").string()},
                                              {"byteSize", 2},
                                              {"checkedByDefault", true},
                                              {"removable", true}}));
  EXPECT_EQ(component(p, "transcription-models")["disabledReason"], kModelsNotRemoved);
  EXPECT_EQ(component(p, "sign-in-data")["disabledReason"], kSignInDataNotRemoved);
  EXPECT_EQ(p["platformCompleteSteps"],
            (Json{{{"stepNumber", 1},
                   {"title", "Remove the application"},
                   {"detail", "Uninstall the Tavorin package with your system's package manager."}},
                  {{"stepNumber", 2},
                   {"title", "Remove leftover data if needed"},
                   {"detail", "Open the Tavorin data folder and delete anything you no longer need."}}}));
}

TEST_F(UninstallPreview, CustomWorkspaceOutsideWithNothingAtTheDefault) {
  std::string w = (root.path() / "Work").string();
  // Only the workspace is customized. The files database has no setting of its own and follows it,
  // which is why two custom locations are expected.
  write_text(c / "storage.json", R"({"workspace": {"mode": "custom", "customDirectory": ")" + w + R"("}})");
  Json p = preview();
  EXPECT_EQ(p["isActiveWorkspaceAtDefault"], false);
  EXPECT_EQ(p["isActiveFilesDbAtDefault"], false);
  EXPECT_EQ(p["customLocations"],
            (Json{{{"label", "Custom workspace"}, {"path", w}, {"isActive", true}},
                  {{"label", "Custom files database"}, {"path", w + "/tavorin_files.db"}, {"isActive", true}}}));
  // The default folder was never created, so both database parts are empty and carry their reason,
  // although the active storage is elsewhere.
  const Json& ws = component(p, "workspace-db");
  EXPECT_EQ(ws["label"], "Default workspace database (leftover copy)");
  EXPECT_EQ(ws["byteSize"], 0);
  EXPECT_EQ(ws["checkedByDefault"], false);
  EXPECT_EQ(ws["disabledReason"], kNoDefaultWorkspaceDb);
  const Json& files = component(p, "files-db");
  EXPECT_EQ(files["label"], "Default files database (leftover copy)");
  EXPECT_EQ(files["disabledReason"], kNoDefaultFilesDb);
  EXPECT_FALSE(fs::exists(fs::symlink_status(c / "active-workspace"))) << "the preview touched the link";
}

TEST_F(UninstallPreview, OnlyAJournalLeftIsMeasuredButNotTicked) {
  // No storage.json is written, so this also runs on the built-in configuration. The five bytes
  // stand alone, with no main database beside them.
  write_text(d / "tavorin.db-wal", "12345");
  Json p = preview();
  const Json& ws = component(p, "workspace-db");
  EXPECT_EQ(ws["byteSize"], 5);
  EXPECT_EQ(ws["checkedByDefault"], false);
  EXPECT_FALSE(ws.contains("disabledReason"));
}

TEST_F(UninstallPreview, ModelFolderSizeIgnoresLinksAndLoops) {
  // 1000 + 24 = 1024 bytes are real files. Following alias.bin would add another 1000, and
  // following loop would never finish.
  write_text(a / "transcription_models/ggml-base.bin", std::string(1000, 'm'));
  write_text(a / "transcription_models/nested/ggml-tiny.bin", std::string(24, 'm'));
  fs::create_directory_symlink(a / "transcription_models", a / "transcription_models/nested/loop");
  fs::create_symlink(a / "transcription_models/ggml-base.bin", a / "transcription_models/alias.bin");
  EXPECT_EQ(component(preview(), "transcription-models")["byteSize"], 1024);
  EXPECT_EQ(component(preview(), "transcription-models")["description"], (a / "transcription_models").string());
  // Called directly, a file gives its own size and a missing path gives 0 without an error.
  EXPECT_EQ(directory_size(a / "transcription_models/ggml-base.bin"), 1000u);
  EXPECT_EQ(directory_size(a / "missing"), 0u);
}

TEST_F(UninstallPreview, BundlePathIsTheNearestAppAncestor) {
  // The extension matches in any case, and the answer keeps the original spelling. Without such an
  // ancestor the key is missing.
  EXPECT_EQ(preview("/opt/Tavorin.APP/Contents/bin/tavorin")["appBundlePath"], "/opt/Tavorin.APP");
  EXPECT_FALSE(preview("/usr/bin/tavorin").contains("appBundlePath"));
}

TEST_F(UninstallPreview, StorageConfigErrorsAreAnswered) {
  // The mode is matched exactly: "custom" is accepted in the test above, "Custom" is a parse
  // error.
  write_text(c / "storage.json", R"({"workspace": {"mode": "Custom"}})");
  // Called directly because the preview helper would report the expected error as a test failure.
  auto r = build_uninstall_preview({c, a, "/usr/bin/tavorin"});
  ASSERT_FALSE(r);
  // rfind with position 0 tests for a prefix, so the cause after it may vary.
  EXPECT_EQ(r.error().rfind("Could not parse storage config: ", 0), 0u) << r.error();
}

TEST_F(UninstallPreview, CommandUsesTheXdgFoldersAndThisExecutable) {
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  const char* old_data = std::getenv("XDG_DATA_HOME");
  // The values are copied because setenv may invalidate what getenv returned. The old pointers are
  // used afterwards only to tell an unset variable from an empty one.
  std::string saved_config = old_config ? old_config : "", saved_data = old_data ? old_data : "";
  ::setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root.path() / "data").c_str(), 1);
  tavorin::testing::TestApp app;
  auto reply = tavorin::testing::invoke(app.app, "get_uninstall_preview");
  // Restored before the assertion below, which leaves the test at once on failure and would
  // otherwise leak the temporary folders into later tests.
  old_config ? ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
  old_data ? ::setenv("XDG_DATA_HOME", saved_data.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(reply && reply->ok) << (reply ? reply->body : "unknown");
  Json p = Json::parse(reply->body);
  EXPECT_EQ(p["appConfigDir"], c.string());
  EXPECT_EQ(p["appDataDir"], a.string());
  // The command runs inside the test process, so the expected executable is the test binary
  // itself.
  EXPECT_EQ(p["appExecutablePath"], fs::read_symlink("/proc/self/exe").string());
}

}  // namespace
}  // namespace tavorin::storage
