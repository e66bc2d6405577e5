// open_external_url: opens an http or https address in the user's browser.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib {

// Args: url (text). Checks the address (label "external URL") and hands the
// checked address, as one argument and without a shell, to the desktop's default
// handler through GIO. Answers null.
// Errors: "Could not parse URL: " + the check's sentence; "Could not launch
// default browser: " + the system's error. Any thread.
Result<Json> open_external_url(CommandCall& call);

}  // namespace tavorin::lib
