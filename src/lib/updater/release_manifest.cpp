/*
 * Reads the update manifest and decides whether it offers a newer release for this target. The
 * version is compared with the running one first; only when it is greater are the platform entry,
 * url, signature and length looked up. A missing platform therefore does not matter to a program
 * that is up to date. Version parsing and comparison follow semantic versioning and report
 * unreadable input as nullopt, which the selection turns into an error.
 */
#include "lib/updater/release_manifest.h"

#include <cctype>
#include <vector>

#include "common/base64.h"

namespace tavorin::lib {
namespace {

constexpr const char* kInvalidReleaseJson = "Could not fetch a valid release JSON from the remote";

// After parsing, core holds exactly three numbers; an empty pre means a final release.
struct Version {
  std::vector<unsigned long> core;
  std::vector<std::string> pre;
};

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Empty parts are kept, so "1..2" gives "1", "" and "2" and an empty text gives one empty part.
// The version parser relies on this to refuse such input.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// "v1.4.0-rc.1+b7" gives core 1, 4, 0 and pre "rc", "1".
std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
  // Build metadata goes first because it may hold a "-" of its own, which would otherwise be taken
  // for the start of a pre-release.
  text = text.substr(0, text.find('+'));
  size_t dash = text.find('-');
  Version v;
  for (const std::string& part : split(text.substr(0, dash), '.')) {
    // Nine digits at most, so the value fits unsigned long even where that has 32 bits and stoul
    // cannot throw.
    if (!all_digits(part) || part.size() > 9) return std::nullopt;
    v.core.push_back(std::stoul(part));
  }
  if (v.core.size() != 3) return std::nullopt;
  if (dash != std::string_view::npos) {
    v.pre = split(text.substr(dash + 1), '.');
    for (const auto& id : v.pre)
      if (id.empty()) return std::nullopt;
  }
  return v;
}

int compare_identifiers(const std::string& a, const std::string& b) {
  bool na = all_digits(a), nb = all_digits(b);
  // Numbers are compared as text, which sets no limit on their size: the shorter one is smaller,
  // so "9" comes before "10", and equal lengths compare digit by digit.
  if (na && nb) return a.size() != b.size() ? (a.size() < b.size() ? -1 : 1) : a.compare(b);
  // A numeric identifier ranks below one with letters, so "1" comes before "rc".
  if (na != nb) return na ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// RFC 3339: date, "T" or " ", time with optional fraction, "Z" or an offset.
bool is_rfc3339(const std::string& s) {
  auto digits = [&](size_t at, size_t n) {
    if (at + n > s.size()) return false;
    for (size_t i = at; i < at + n; ++i)
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
  };
  // The length test comes before the single characters are read, and it also guarantees that
  // position 19, just after the seconds, exists.
  if (!(digits(0, 4) && s.size() > 19 && s[4] == '-' && digits(5, 2) && s[7] == '-' && digits(8, 2) &&
        (s[10] == 'T' || s[10] == 't' || s[10] == ' ') && digits(11, 2) && s[13] == ':' && digits(14, 2) &&
        s[16] == ':' && digits(17, 2)))
    return false;
  size_t at = 19;
  if (s[at] == '.') {
    ++at;
    size_t start = at;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
    // A dot must be followed by at least one digit.
    if (at == start) return false;
  }
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) return at + 1 == s.size();
  // An offset such as "+02:00" is six characters and must end the text. The length is tested
  // first, which keeps the indexes after it in range.
  return at + 6 == s.size() && (s[at] == '+' || s[at] == '-') && digits(at + 1, 2) && s[at + 3] == ':' &&
         digits(at + 4, 2);
}

// A missing field, one that is not a string and an empty one all give the same error; `where`
// names the object that was searched.
Result<std::string> text_field(const Json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get<std::string>().empty())
    return fail("the `" + std::string(key) + "` field was not found in " + where);
  return it->get<std::string>();
}

}  // namespace

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  auto va = parse_version(a), vb = parse_version(b);
  if (!va || !vb) return std::nullopt;
  for (size_t i = 0; i < 3; ++i)
    if (va->core[i] != vb->core[i]) return va->core[i] < vb->core[i] ? -1 : 1;
  // With equal cores, a final release ranks above its pre-releases: 1.2.0 is greater than
  // 1.2.0-rc.1.
  if (va->pre.empty() || vb->pre.empty()) return va->pre.empty() == vb->pre.empty() ? 0 : (va->pre.empty() ? 1 : -1);
  for (size_t i = 0; i < std::min(va->pre.size(), vb->pre.size()); ++i)
    if (int c = compare_identifiers(va->pre[i], vb->pre[i]); c != 0) return c;
  // When all shared identifiers are equal, the longer list is greater: 1.0.0-rc comes before
  // 1.0.0-rc.1.
  return va->pre.size() == vb->pre.size() ? 0 : (va->pre.size() < vb->pre.size() ? -1 : 1);
}

Result<std::optional<ReleaseOffer>> select_release(std::string_view manifest_body, std::string_view running,
                                                   std::string_view target) {
  // With exceptions turned off, bad JSON gives a discarded value, which the object test below
  // refuses.
  Json manifest = Json::parse(manifest_body, nullptr, false);
  if (!manifest.is_object()) return fail(kInvalidReleaseJson);
  auto version = manifest.find("version");
  if (version == manifest.end() || !version->is_string()) return fail(kInvalidReleaseJson);
  auto newer = compare_versions(version->get<std::string>(), running);
  // Also reached when the running version is the one that does not parse.
  if (!newer) return fail(kInvalidReleaseJson);

  ReleaseOffer offer;
  offer.version = version->get<std::string>();
  // The comparison succeeded, so the text is not empty and a leading "v" stands directly before a
  // number.
  if (offer.version[0] == 'v' || offer.version[0] == 'V') offer.version.erase(0, 1);
  if (auto notes = manifest.find("notes"); notes != manifest.end() && notes->is_string())
    offer.notes = notes->get<std::string>();
  // A null date counts as absent. A bad one is an error even when no update would be offered,
  // since this runs before the version decision.
  if (auto date = manifest.find("pub_date"); date != manifest.end() && !date->is_null()) {
    std::string text = date->is_string() ? date->get<std::string>() : date->dump();
    if (!date->is_string() || !is_rfc3339(text))
      return fail("invalid value for `pub_date`: " + text + " is not an RFC 3339 time");
    offer.pub_date = text;
  }
  if (*newer <= 0) return std::optional<ReleaseOffer>{};

  // A manifest without "platforms" describes a single release, with url and signature at its top
  // level.
  const Json* entry = &manifest;
  std::string where = "the release JSON";
  if (auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
    // find is called only on an object; any other type goes straight to the error below.
    auto found = platforms->is_object() ? platforms->find(std::string(target)) : platforms->end();
    if (!platforms->is_object() || found == platforms->end() || !found->is_object())
      return fail("the platform `" + std::string(target) + "` was not found on the response `platforms` object");
    entry = &*found;
    where = "the `" + std::string(target) + "` entry";
  }
  TAVORIN_TRY(offer.url, text_field(*entry, "url", where));
  TAVORIN_TRY(auto signature, text_field(*entry, "signature", where));
  if (auto length = entry->find("length"); length != entry->end()) {
    // Accepts only a positive whole number, so 0, -5, 1.5 and "100" are all refused.
    if (!length->is_number_unsigned() || length->get<uint64_t>() == 0)
      return fail("the `length` field of " + where + " is not a size in bytes");
    offer.length = length->get<uint64_t>();
  }
  // The manifest wraps the whole signature file in base64. Only that wrapping is removed here; the
  // signature itself is not checked.
  auto decoded = base64_decode(signature);
  if (!decoded) return fail("The signature verification failed");
  offer.signature = std::move(*decoded);
  return std::optional<ReleaseOffer>{std::move(offer)};
}

}  // namespace tavorin::lib
