/*
 * Sorts a dialog's response into a path, an empty optional or an error; cancel and close come
 * first, so a file they still hold is ignored.
 */
#include "shell/folder_choice.h"

#include <string>

namespace tavorin::shell {

FolderPick folder_pick_from_response(gint response, GFile* chosen) {
  if (response == GTK_RESPONSE_CANCEL || response == GTK_RESPONSE_DELETE_EVENT)
    return std::optional<std::filesystem::path>();
  if (response != GTK_RESPONSE_ACCEPT)
    return fail("the dialog ended without an answer (response " + std::to_string(response) + ")");
  if (!chosen) return fail("the dialog accepted without a folder");
  g_autofree char* path = g_file_get_path(chosen);
  if (path) return std::optional<std::filesystem::path>(path);
  // Without a local path, the URI is what identifies the choice in the message.
  g_autofree char* uri = g_file_get_uri(chosen);
  return fail(kNoLocalPath + std::string(uri ? uri : ""));
}

}  // namespace tavorin::shell
