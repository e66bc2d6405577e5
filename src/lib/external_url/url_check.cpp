#include "lib/external_url/url_check.h"

#include <iostream>
#include <memory>
#include <optional>

#include "common/idn.h"
#include "common/libcurl.h"

namespace tavorin::lib {
namespace {

// Both run only on what the loaded library handed out.
struct UrlDeleter {
  void operator()(CURLU* u) const { load_libcurl()->curl_url_cleanup(u); }
};

std::string take(char* text) {
  std::string out = text ? text : "";
  load_libcurl()->curl_free(text);
  return out;
}

bool is_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The URL standard's first steps: leading and trailing C0 controls and spaces
// go, and so does every tab and line break inside.
std::string strip_as_url(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && static_cast<unsigned char>(text[start]) <= 0x20) ++start;
  while (end > start && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - start);
  for (size_t i = start; i < end; ++i)
    if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out += text[i];
  return out;
}

enum class UrlPart { kPath, kQuery, kFragment };

// The standard's percent-encode sets for a special URL's path, query and
// fragment; a "%" is kept as written.
bool needs_encoding(unsigned char c, UrlPart part) {
  if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>') return true;
  switch (part) {
    case UrlPart::kPath: return c == '`' || c == '{' || c == '}';
    case UrlPart::kQuery: return c == '\'';
    case UrlPart::kFragment: return c == '`';
  }
  return false;
}

void append_encoded(std::string& out, std::string_view piece, UrlPart part) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : piece) {
    if (needs_encoding(c, part)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

// An http or https URL rewritten as the standard reads it before libcurl
// parses it: "\" counts as "/" before the query, any run of slashes after the
// scheme introduces the authority, and the path, query and fragment are
// percent-encoded.
std::string as_special_url(const std::string& text, size_t scheme_length) {
  std::string rest = text.substr(scheme_length + 1);
  std::string fragment, query;
  bool has_fragment = false, has_query = false;
  if (size_t hash = rest.find('#'); hash != std::string::npos) {
    fragment = rest.substr(hash + 1);
    rest.resize(hash);
    has_fragment = true;
  }
  if (size_t mark = rest.find('?'); mark != std::string::npos) {
    query = rest.substr(mark + 1);
    rest.resize(mark);
    has_query = true;
  }
  for (char& c : rest)
    if (c == '\\') c = '/';
  size_t authority = rest.find_first_not_of('/');
  if (authority == std::string::npos) authority = rest.size();
  size_t path = rest.find('/', authority);
  if (path == std::string::npos) path = rest.size();
  std::string out = text.substr(0, scheme_length) + "://" + rest.substr(authority, path - authority);
  append_encoded(out, std::string_view(rest).substr(path), UrlPart::kPath);
  if (has_query) {
    out += '?';
    append_encoded(out, query, UrlPart::kQuery);
  }
  if (has_fragment) {
    out += '#';
    append_encoded(out, fragment, UrlPart::kFragment);
  }
  return out;
}

}  // namespace

std::optional<std::string> scheme_of(const std::string& text) {
  if (text.empty() || !is_alpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':') return lower_ascii(text.substr(0, i));
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return std::nullopt;
}

std::string escaped_for_log(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {

// The normalised text of an http or https URL already stripped as the
// standard strips it; failures are the parser's clause or kNoHost.
constexpr char kNoHost[] = "";

Result<std::string> normalise(const std::string& stripped, size_t scheme_length) {
  const Result<Libcurl>& libcurl = load_libcurl();
  if (!libcurl) return fail(libcurl.error());
  std::unique_ptr<CURLU, UrlDeleter> url(libcurl->curl_url());
  if (!url) return fail("out of memory");
  std::string prepared = as_special_url(stripped, scheme_length);
  CURLUcode rc = libcurl->curl_url_set(url.get(), CURLUPART_URL, prepared.c_str(), 0);
  if (rc == CURLUE_NO_HOST) return fail(kNoHost);
  if (rc != CURLUE_OK) return fail(libcurl->curl_url_strerror(rc));
  char* raw = nullptr;
  // libcurl's own conversion of an international name reads it in the
  // process's locale; ours reads UTF-8.
  if (libcurl->curl_url_get(url.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK) return fail(kNoHost);
  auto ascii_host = ascii_host_name(take(raw));
  if (!ascii_host) return fail("invalid international host name: " + ascii_host.error());
  std::string host = lower_ascii(*ascii_host);
  if (host.empty()) return fail(kNoHost);
  if (libcurl->curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK) return fail("invalid host");
  raw = nullptr;
  if (libcurl->curl_url_get(url.get(), CURLUPART_URL, &raw, CURLU_NO_DEFAULT_PORT) != CURLUE_OK)
    return fail("malformed URL");
  return take(raw);
}

}  // namespace

Result<std::string> validate_http_url(const std::string& text, const std::string& label) {
  std::string stripped = strip_as_url(text);
  auto scheme = scheme_of(stripped);
  if (!scheme) return fail("Could not parse " + label + ": relative URL without a base");
  if (*scheme != "http" && *scheme != "https") {
    std::cerr << "[security] blocked non-http(s) " + label + ": " + escaped_for_log(text) + "\n" << std::flush;
    return fail("Only http and https URLs are supported.");
  }
  auto normalised = normalise(stripped, scheme->size());
  if (!normalised) {
    if (normalised.error().empty()) return fail("URL host is required.");
    return fail("Could not parse " + label + ": " + normalised.error());
  }
  return normalised;
}

std::optional<std::string> parse_web_url(const std::string& text) {
  std::string stripped = strip_as_url(text);
  auto scheme = scheme_of(stripped);
  if (!scheme || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  auto normalised = normalise(stripped, scheme->size());
  if (!normalised) return std::nullopt;
  return std::move(normalised).value();
}

}  // namespace tavorin::lib
