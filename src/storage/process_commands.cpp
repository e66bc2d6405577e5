/*
 * Passes both requests to the app host; a relaunch call that returns at all counts as failed.
 */
#include "storage/process_commands.h"

namespace tavorin::storage {

Result<Json> relaunch_app(CommandCall& call) {
  auto failed = call.app.host().relaunch();
  return fail(std::string(kRelaunchFailed) + failed.error());
}

Result<Json> exit_app(CommandCall& call) {
  call.app.host().request_exit(0);
  return Json(nullptr);
}

}  // namespace tavorin::storage
