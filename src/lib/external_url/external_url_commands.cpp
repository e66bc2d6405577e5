#include "lib/external_url/external_url_commands.h"

#include <gio/gio.h>

#include "lib/external_url/url_check.h"

namespace tavorin::lib {

Result<Json> open_external_url(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto url, args.required_string("url"));
  auto checked = validate_http_url(url, "external URL");
  if (!checked) return fail("Could not parse URL: " + checked.error());
  // The browser gets the text that was checked, byte for byte: the parser's
  // normalised form may differ from what the user's link says.
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error))
    return fail("Could not launch default browser: " + std::string(error ? error->message : "unknown error"));
  return Json(nullptr);
}

}  // namespace tavorin::lib
