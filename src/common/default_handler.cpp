/*
 * Starts the handler through GIO and turns its GError into a Status; g_autoptr frees the error on
 * return.
 */
#include "common/default_handler.h"

#include <gio/gio.h>

namespace tavorin {

Status open_with_default_handler(const std::string& address) {
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error))
    return fail(error && error->message ? error->message : "unknown error");
  return ok_status();
}

}  // namespace tavorin
