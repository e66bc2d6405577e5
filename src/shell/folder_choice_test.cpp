/*
 * Checks the answers without opening a dialog: describe turns a folder, a cancel or an error into
 * one string, so a single comparison covers both the outcome and its text.
 */
#include "shell/folder_choice.h"

#include <gtest/gtest.h>

namespace tavorin::shell {
namespace {

std::string describe(gint response, const char* uri) {
  g_autoptr(GFile) file = uri ? g_file_new_for_uri(uri) : nullptr;
  auto pick = folder_pick_from_response(response, file);
  // Two layers are unwrapped in order: the result may hold an error, and a successful one may
  // still hold no folder.
  if (!pick) return "error " + pick.error();
  return *pick ? "folder " + (*pick)->string() : "cancelled";
}

// A choice without a local path used to come back as a cancel.
TEST(FolderChoice, OnlyALocalFolderIsAnAnswer) {
  EXPECT_EQ(describe(GTK_RESPONSE_ACCEPT, "file:///home/me/Plans%202024"), "folder /home/me/Plans 2024");
  EXPECT_EQ(describe(GTK_RESPONSE_CANCEL, nullptr), "cancelled");
  // The file is set on purpose: closing the dialog counts as a cancel even then.
  EXPECT_EQ(describe(GTK_RESPONSE_DELETE_EVENT, "file:///tmp"), "cancelled");
  EXPECT_EQ(describe(GTK_RESPONSE_ACCEPT, "resource:///org/gtk/libgtk/"),
            "error the chosen folder has no local path: resource:///org/gtk/libgtk");
  EXPECT_EQ(describe(GTK_RESPONSE_ACCEPT, "sftp://host/share"),
            "error the chosen folder has no local path: sftp://host/share");
  EXPECT_EQ(describe(GTK_RESPONSE_ACCEPT, nullptr), "error the dialog accepted without a folder");
  EXPECT_EQ(describe(GTK_RESPONSE_NONE, nullptr), "error the dialog ended without an answer (response -1)");
}

}  // namespace
}  // namespace tavorin::shell
