/*
 * Waits on the blocking pool for the host's dialog and turns an exception thrown on the way into
 * an error result.
 */
#include "common/folder_pick.h"

#include <exception>

namespace tavorin {

FolderPick pick_folder_for(CommandCall& call, const std::string& title) {
  AppHost& host = call.app.host();
  try {
    return call.app.blocking().run_and_wait([&host, &title] { return host.pick_folder(title); });
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("unknown failure");
  }
}

}  // namespace tavorin
