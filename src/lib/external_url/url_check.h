// The one check every outside web address passes before the native core fetches
// or opens it: an absolute http or https URL with a host.
#pragma once

#include <string>

#include "common/result.h"

namespace tavorin::lib {

// Answers the parsed URL in its normalised form, or the refusal sentence:
// "Could not parse LABEL: " + the parser's message, "Only http and https URLs are
// supported." (after an audit line on standard error), or "URL host is required.".
Result<std::string> validate_http_url(const std::string& text, const std::string& label);

}  // namespace tavorin::lib
