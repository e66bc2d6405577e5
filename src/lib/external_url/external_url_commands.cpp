#include "lib/external_url/external_url_commands.h"

#include "common/default_handler.h"
#include "lib/external_url/url_check.h"

namespace tavorin::lib {

Result<Json> open_external_url(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto url, args.required_string("url"));
  auto checked = validate_http_url(url, "external URL");
  if (!checked) return fail("Could not parse URL: " + checked.error());
  // The browser gets the text that was checked, byte for byte: the parser's
  // normalised form may differ from what the user's link says.
  auto opened = open_with_default_handler(url);
  if (!opened) return fail("Could not launch default browser: " + opened.error());
  return Json(nullptr);
}

}  // namespace tavorin::lib
