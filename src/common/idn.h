// International host names in their ASCII form ("bücher.example" to
// "xn--bcher-kva.example"), by the rules web browsers use (UTS #46,
// non-transitional), through libidn2 opened on first use. The name is read as
// UTF-8 whatever the process's locale is.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin {

// A name that is already ASCII comes back unchanged. Failures: libidn2's
// reason, or why it could not be opened.
Result<std::string> ascii_host_name(std::string_view utf8_name);

}  // namespace tavorin
