// The app scheme: answers every request of the web view from the embedded files.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/embedded_files.h"

namespace tavorin::shell {

// Registers "app" on `context` as a secure, CORS-enabled scheme served by `files`.
void register_app_scheme(WebKitWebContext* context, const EmbeddedFiles& files);

}  // namespace tavorin::shell
