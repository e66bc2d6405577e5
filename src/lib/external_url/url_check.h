// The one check every outside web address passes before the native core fetches
// or opens it: an absolute http or https URL with a host.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"

namespace tavorin::lib {

// Answers the parsed URL in its normalised form (as the URL standard writes it:
// scheme and host in lower case, an international host in its ASCII form, the
// default port left out, dot segments resolved, path, query and fragment
// percent-encoded), or the refusal sentence: "Could not parse LABEL: " + the
// parser's message, "Only http and https URLs are supported." (after the audit
// line "[security] blocked non-http(s) LABEL: TEXT" on standard error, control
// characters of the text written as \xNN so the text cannot forge a line), or
// "URL host is required.".
Result<std::string> validate_http_url(const std::string& text, const std::string& label);

// The same normalised text for an absolute http or https URL with a host,
// nullopt for anything else; silent (no audit line), for addresses found
// inside pages that are only candidates.
std::optional<std::string> parse_web_url(const std::string& text);

// The lower-cased scheme of an absolute URL, nullopt for a relative reference.
std::optional<std::string> scheme_of(const std::string& text);

// Control characters as \xNN, the rest as it is.
std::string escaped_for_log(const std::string& text);

}  // namespace tavorin::lib
