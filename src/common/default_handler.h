// Handing an address to the desktop's default handler for its scheme (the
// user's browser for http and https) through GIO: the address goes as one
// argument, no shell takes part, and the call returns once the handler has
// been started, without waiting for it.
#pragma once

#include <string>

#include "common/result.h"

namespace tavorin {

// Fails with the system's error text.
Status open_with_default_handler(const std::string& address);

}  // namespace tavorin
