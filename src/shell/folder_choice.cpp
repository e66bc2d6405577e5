#include "shell/folder_choice.h"

#include <string>

namespace tavorin::shell {

FolderPick folder_pick_from_response(gint response, GFile* chosen) {
  if (response == GTK_RESPONSE_CANCEL || response == GTK_RESPONSE_DELETE_EVENT)
    return std::optional<std::filesystem::path>();
  if (response != GTK_RESPONSE_ACCEPT)
    return fail("the dialog ended without an answer (response " + std::to_string(response) + ")");
  if (!chosen) return fail("the dialog accepted without a folder");
  if (char* path = g_file_get_path(chosen)) {
    std::filesystem::path folder(path);
    g_free(path);
    return std::optional<std::filesystem::path>(std::move(folder));
  }
  char* uri = g_file_get_uri(chosen);
  std::string where = uri ? uri : "";
  g_free(uri);
  return fail(kNoLocalPath + where);
}

}  // namespace tavorin::shell
