/*
 * Finds the publisher's address behind an aggregator link by searching text: a page's HTML, an RPC
 * answer, or the bytes decoded from an article id. A URL is parsed first and its host compared
 * with the AggregatorHost the caller passes in; the text searches then cut out a candidate and let
 * parse_web_url judge it. Page scans search a lowered copy but cut values from the original, so
 * both must keep the same byte offsets. No state is kept between calls, and failures come back as
 * nullopt, false or an empty string.
 */
#include "lib/news/news_links.h"

#include <cstdlib>
#include <vector>

#include "common/base64.h"
#include "common/http_url.h"
#include "common/utf8.h"
#include "lib/external_url/url_check.h"

namespace tavorin::lib::news {
namespace {

// Changes A-Z only, byte for byte, so an offset found in the result is valid in the input;
// scan_windows and find_tag_attribute depend on that.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The search resumes after the inserted text, so one pass never rereads its own output:
// "&amp;amp;" becomes "&amp;". `from` must not be empty, or it would match at every position.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::optional<http::Url> parsed(const std::string& text) {
  auto url = http::Url::parse(text);
  if (!url) return std::nullopt;
  return std::move(url).value();
}

// The host of a normalised http(s) URL text.
std::string host_of(const std::string& normalised) {
  auto url = parsed(normalised);
  return url ? url->host() : "";
}

// Returns at least one segment, so back() has an element: "" gives one empty segment and
// "/articles/" gives "articles" and "". The views point into `path`, which must outlive them.
std::vector<std::string_view> path_segments(const std::string& path) {
  std::vector<std::string_view> segments;
  std::string_view rest(path);
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  for (;;) {
    size_t slash = rest.find('/');
    segments.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return segments;
}

bool is_token_of(std::string_view text, bool digits_only) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    bool digit = c >= '0' && c <= '9';
    bool ok = digits_only ? digit : digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// An offset equal to the page size is no continuation byte, so a window that ends with the page
// counts as a whole cut.
bool is_continuation_byte(std::string_view page, size_t at) {
  return at < page.size() && (static_cast<unsigned char>(page[at]) & 0xC0) == 0x80;
}

// Scans `needle` in the lowered page and tries the attribute in the window of
// each occurrence. A window edge inside a character ends the scan: `stop`.
enum class Scan { kFound, kExhausted, kStopped };
Scan scan_windows(std::string_view page, const std::string& lowered, std::string_view needle, size_t before,
                  size_t after, std::string_view attribute, const AggregatorHost& h, std::string& found) {
  for (size_t i = lowered.find(needle); i != std::string::npos; i = lowered.find(needle, i + 1)) {
    // Clamped because size_t would wrap below zero: a match at 16 with `before` 48 starts the
    // window at 0.
    size_t start = i >= before ? i - before : 0;
    size_t end = std::min(page.size(), i + after);
    if (is_continuation_byte(page, start) || is_continuation_byte(page, end)) return Scan::kStopped;
    auto value = find_tag_attribute(page.substr(start, end - start), attribute);
    // A missing or unsuitable value only moves the scan to the next occurrence.
    if (value && is_publisher_url(*value, h)) {
      found = *value;
      return Scan::kFound;
    }
  }
  return Scan::kExhausted;
}

// Accepts one base64 alphabet per call. Text that mixes "-" or "_" with "+" or "/" is refused in
// both modes.
std::optional<std::string> decode_strict(const std::string& text, bool url_safe) {
  std::string input = text;
  if (url_safe) {
    if (input.find_first_of("+/") != std::string::npos) return std::nullopt;
    for (char& c : input) c = c == '-' ? '+' : c == '_' ? '/' : c;
  } else if (input.find_first_of("-_") != std::string::npos) {
    return std::nullopt;
  }
  auto decoded = base64_decode(input);
  if (!decoded) return std::nullopt;
  return std::move(decoded).value();
}

}  // namespace

AggregatorHost aggregator_host_from_environment() {
  AggregatorHost h{kDefaultAggregatorHost, 0};
  const char* value = std::getenv(kAggregatorHostVariable);
  if (!value || !*value) return h;
  std::string text = lower_ascii(value);
  size_t colon = text.rfind(':');
  // A "]" after the last colon means the colon belongs to a bracketed IPv6 host: "[::1]" has no
  // port, while "[::1]:8443" splits into "[::1]" and 8443.
  if (colon != std::string::npos && text.find(']', colon) == std::string::npos) {
    // Read before the resize below cuts the digits off. Text without leading digits yields 0,
    // which means any port.
    h.port = std::strtol(text.c_str() + colon + 1, nullptr, 10);
    text.resize(colon);
  }
  h.host = text;
  return h;
}

bool is_on_aggregator(const std::string& url, const AggregatorHost& h) {
  auto u = parsed(url);
  return u && u->host() == h.host && (h.port == 0 || u->port() == h.port);
}

bool is_google_news_article_url(const std::string& url, const AggregatorHost& h) {
  auto u = parsed(url);
  if (!u || u->host() != h.host || (h.port != 0 && u->port() != h.port)) return false;
  std::string path = u->path();
  auto segments = path_segments(path);
  if (segments.size() < 2) return false;
  // For /rss/articles/CBMi this is "articles". A trailing slash leaves an empty last segment, so
  // /articles/ passes and /articles does not.
  std::string_view second_last = segments[segments.size() - 2];
  return second_last == "read" || second_last == "articles";
}

std::string last_path_segment(const std::string& url) {
  auto u = parsed(url);
  if (!u) return "";
  std::string path = u->path();
  // The segment is a view into the local `path`, so it is copied out before returning.
  return std::string(path_segments(path).back());
}

std::optional<std::string> read_html_attribute(std::string_view page, std::string_view name) {
  std::string opener = std::string(name) + "=\"";
  size_t at = page.find(opener);
  if (at == std::string_view::npos) return std::nullopt;
  size_t start = at + opener.size();
  size_t end = page.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string value(page.substr(start, end - start));
  // The order affects the result: "&amp;quot;" ends as "&quot;" because quotes were handled
  // earlier, whereas "&amp;lt;" goes on to become "<".
  replace_all(value, "&quot;", "\"");
  replace_all(value, "&amp;", "&");
  replace_all(value, "&#39;", "'");
  replace_all(value, "&lt;", "<");
  replace_all(value, "&gt;", ">");
  return value;
}

std::optional<std::string> find_tag_attribute(std::string_view piece, std::string_view name) {
  std::string lowered = lower_ascii(piece);
  std::string lowered_name = lower_ascii(name);
  for (char quote : {'"', '\''}) {
    std::string opener = lowered_name + "=" + quote;
    size_t at = lowered.find(opener);
    if (at == std::string::npos) continue;
    size_t start = at + opener.size();
    size_t end = piece.find(quote, start);
    // An unclosed value ends the lookup without trying the other quote. In a scan window this also
    // rejects a URL cut by the window's edge instead of returning part of it.
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(piece.substr(start, end - start));
  }
  return std::nullopt;
}

bool is_publisher_url(const std::string& text, const AggregatorHost& h) {
  auto url = parse_web_url(text);
  return url && !ends_with(host_of(*url), h.host);
}

std::optional<std::string> extract_canonical_url(std::string_view page, const AggregatorHost& h) {
  // Lowered once and shared by all scans. The address returned is the attribute as written,
  // neither trimmed nor entity-decoded.
  std::string lowered = lower_ascii(page);
  std::string found;
  // A window edge inside a character ends the og:url scan only; the
  // canonical-link scans end the whole extraction.
  if (scan_windows(page, lowered, "og:url", 48, 220, "content", h, found) == Scan::kFound) return found;
  for (std::string_view needle : {std::string_view("rel=\"canonical\""), std::string_view("rel='canonical'")}) {
    Scan scan = scan_windows(page, lowered, needle, 320, 120, "href", h, found);
    if (scan == Scan::kFound) return found;
    if (scan == Scan::kStopped) return std::nullopt;
  }
  return std::nullopt;
}

std::string form_urlencode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  // Unsigned, so that bytes from 0x80 up index kHex correctly: 0xC3 gives 12 and 3, hence "%C3".
  for (unsigned char c : value) {
    if (c == ' ') {
      out += '+';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
               c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> batchexecute_body(std::string_view article_id, std::string_view timestamp,
                                             std::string_view signature) {
  if (!is_token_of(article_id, false) || !is_token_of(signature, false) || !is_token_of(timestamp, true))
    return std::nullopt;
  // The inner request is JSON held in a JSON string, so its quotes appear as \" here. The
  // timestamp goes in as a bare number, the id and signature inside such quotes.
  std::string request =
      R"([[["Fbv4je","[\"garturlreq\",[[\"X\",\"X\",[\"X\",\"X\"],null,null,1,1,\"US:en\",null,1,null,null,null,null,null,0,1],\"X\",\"X\",1,[1,1,1],1,1,null,0,0,null,0],\")";
  request += article_id;
  request += R"(\",)";
  request += timestamp;
  request += R"(,\")";
  request += signature;
  request += R"(\"]",null,"generic"]]])";
  // Encoding comes last and covers the whole request, including the spliced values.
  return "f.req=" + form_urlencode(request);
}

std::optional<std::string> parse_batchexecute_url(std::string_view answer) {
  // The markers contain literal backslashes because the answer nests its payload in a JSON string.
  // Without the end marker nothing is returned, so a truncated answer yields no partial address.
  constexpr std::string_view kStart = R"([\"garturlres\",\")";
  constexpr std::string_view kEnd = R"(\",)";
  size_t start = answer.find(kStart);
  if (start == std::string_view::npos) return std::nullopt;
  start += kStart.size();
  size_t end = answer.find(kEnd, start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string address(answer.substr(start, end - start));
  replace_all(address, "\\/", "/");
  replace_all(address, "\\u003d", "=");
  replace_all(address, "\\u0026", "&");
  replace_all(address, "\\u0025", "%");
  replace_all(address, "\\u003f", "?");
  return parse_web_url(address);
}

std::optional<std::string> decode_news_article_url(const std::string& url, const AggregatorHost& h) {
  auto u = parsed(url);
  if (!u || u->host() != h.host || (h.port != 0 && u->port() != h.port)) return std::nullopt;
  std::string id = last_path_segment(url);
  if (id.size() <= 11) return std::nullopt;
  while (id.size() % 4 != 0) id += '=';
  // Padding was stripped from the id, so it was filled to a multiple of four above. The second
  // attempt matters only for ids containing "+" or "/".
  auto bytes = decode_strict(id, true);
  if (!bytes) bytes = decode_strict(id, false);
  if (!bytes) return std::nullopt;
  return find_embedded_url(*bytes, h);
}

std::optional<std::string> find_embedded_url(std::string_view bytes, const AggregatorHost& h) {
  // The length is explicit because the set starts with a NUL, which would otherwise end the
  // literal at once.
  constexpr std::string_view kStops("\0\n\r \"'<\\", 8);
  // All https addresses are tried before any http one, wherever they stand. Restarting at at + 1
  // also finds an address nested in the query of a rejected one.
  for (std::string_view prefix : {std::string_view("https://"), std::string_view("http://")}) {
    for (size_t at = bytes.find(prefix); at != std::string_view::npos; at = bytes.find(prefix, at + 1)) {
      size_t end = bytes.find_first_of(kStops, at);
      if (end == std::string_view::npos) end = bytes.size();
      std::string_view candidate = bytes.substr(at, std::min<size_t>(end - at, 2048));
      // Ends the whole search, not just this candidate.
      if (!is_valid_utf8(candidate)) return std::nullopt;
      auto url = parse_web_url(std::string(candidate));
      if (!url) continue;
      std::string host = host_of(*url);
      if (host != h.host && !ends_with(host, "." + h.host)) return url;
    }
  }
  return std::nullopt;
}

}  // namespace tavorin::lib::news
