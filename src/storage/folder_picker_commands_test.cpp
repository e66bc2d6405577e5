/*
 * Calls the picker commands by name through an App whose host is a fake, so no dialog appears.
 * Each test presets what the host will answer, invokes a command and compares the reply, flattened
 * to "ok " or "error " plus its body. The titles the host recorded show which dialog was asked
 * for.
 */
#include "storage/folder_picker_commands.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "testing/cpp/test_app.h"

namespace tavorin::storage {
namespace {

// Records the titles asked for; a preset failure stands for a dialog that broke.
class PickerHost : public tavorin::testing::RecordingHost {
 public:
  FolderPick pick_folder(const std::string& title) override {
    // Recorded before the throw, so a broken dialog still leaves its title.
    titles.push_back(title);
    if (broken) throw std::runtime_error("the dialog could not be created");
    return RecordingHost::pick_folder(title);
  }
  std::vector<std::string> titles;
  bool broken = false;
};

// The host is declared before the app because the app is built from it; members are destroyed in
// reverse, so the host also outlives the app.
struct PickerApp {
  PickerHost host;
  App app{host};
  std::string call(const std::string& name) {
    auto reply = tavorin::testing::invoke(app, name);
    if (!reply) return "<unknown command>";
    return (reply->ok ? "ok " : "error ") + reply->body;
  }
};

TEST(FolderPickers, AnswerTheChosenPathOrNull) {
  PickerApp picker;
  picker.host.next_pick = std::filesystem::path("/home/me/Документы/Plans 2024");
  EXPECT_EQ(picker.call("pick_workspace_directory"), "ok \"/home/me/Документы/Plans 2024\"");
  // An empty pick is how the host reports a cancelled dialog.
  picker.host.next_pick.reset();
  EXPECT_EQ(picker.call("pick_files_database_directory"), "ok null");
  EXPECT_EQ(picker.host.titles, (std::vector<std::string>{kWorkspacePickerTitle, kFilesDatabasePickerTitle}));
  EXPECT_STREQ(kWorkspacePickerTitle, "Choose Workspace Folder");
  EXPECT_STREQ(kFilesDatabasePickerTitle, "Choose Files Database Folder");
}

TEST(FolderPickers, InvalidBytesInANameAreReplaced) {
  PickerApp picker;
  picker.host.next_pick = std::filesystem::path(std::string("/tmp/bad\xff name"));
  // The single byte FF is not valid UTF-8 and becomes U+FFFD, which is the three bytes EF BF BD;
  // the rest of the name is unchanged.
  EXPECT_EQ(picker.call("pick_workspace_directory"), "ok \"/tmp/bad\xEF\xBF\xBD name\"");
}

TEST(FolderPickers, ABrokenDialogAnswersTheSentence) {
  PickerApp picker;
  // Makes the host throw, so this also checks that the exception's text reaches the reply instead
  // of escaping from the call.
  picker.host.broken = true;
  EXPECT_EQ(picker.call("pick_workspace_directory"),
            "error Could not open folder picker: the dialog could not be created");
}

// A choice without a local path used to answer null, as if cancelled.
TEST(FolderPickers, AChoiceWithoutALocalPathAnswersTheSentence) {
  PickerApp picker;
  picker.host.next_pick_failure = "the chosen folder has no local path: sftp://host/share";
  EXPECT_EQ(picker.call("pick_files_database_directory"),
            "error Could not open folder picker: the chosen folder has no local path: sftp://host/share");
}

}  // namespace
}  // namespace tavorin::storage
