/*
 * Finds a file for a URL path in the table built into the program and decompresses it on request.
 * The constructor counts the entries and builds the policy once; after that the object is only
 * read. serve() decodes the path, tries a few candidate names through find(), and unpacks the
 * first match into a fresh buffer, so nothing decompressed is kept between requests.
 */
#include "shell/embedded_files.h"

#include <brotli/decode.h>

#include <cstring>

#include "shell/app_config.h"

namespace tavorin::shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // Both digits must lie inside the input. "%2F" becomes 2 * 16 + 15 = 47, a slash, while "%4"
    // at the end or "%zz" is copied through unchanged.
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string mime_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},        {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},
      {".json", "application/json"}, {".png", "image/png"},
      {".svg", "image/svg+xml"},     {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
      {".webp", "image/webp"},       {".ico", "image/x-icon"},
      {".woff", "font/woff"},        {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},          {".wasm", "application/wasm"},
      {".txt", "text/plain"},        {".map", "application/json"},
      {".pdf", "application/pdf"},   {".bcmap", "application/octet-stream"},
  };
  // Matching is case-sensitive and includes the dot, so ".json" is not taken for ".js" and the
  // order of the table does not matter.
  for (const auto& [ext, type] : kTypes)
    if (ends_with(path, ext)) return std::string(type);
  return "application/octet-stream";
}

EmbeddedFiles::EmbeddedFiles(EmbeddedAssetData data) : data_(data) {
  while (data_.entries && data_.entries[count_].path) ++count_;
  for (size_t i = 0; data_.script_hashes && data_.script_hashes[i]; ++i)
    script_hashes_.emplace_back(data_.script_hashes[i]);
  policy_ = content_security_policy(script_hashes_);
}

// Binary search over [lo, hi). It relies on the table being sorted in the byte order that strcmp
// uses; an entry out of place could be missed.
const EmbeddedAssetEntry* EmbeddedFiles::find(const std::string& key) const {
  size_t lo = 0, hi = count_;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int cmp = std::strcmp(data_.entries[mid].path, key.c_str());
    if (cmp == 0) return &data_.entries[mid];
    if (cmp < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return nullptr;
}

std::optional<ServedFile> EmbeddedFiles::serve(std::string_view url_path) const {
  std::string path = percent_decode(url_path);
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);

  const EmbeddedAssetEntry* entry = nullptr;
  // "/settings/" arrives here as "settings" and tries "/settings", "/settings.html",
  // "/settings/index.html" and last "/index.html". An unknown path therefore gets the start page,
  // and nullopt means that even this is absent or that decompression failed.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("index.html")}) {
    if ((entry = find("/" + candidate))) break;
  }
  if (!entry) return std::nullopt;

  ServedFile file;
  file.key = entry->path;
  file.bytes.resize(entry->raw_size);
  // Goes in as the room in the buffer and comes out as the bytes written; data that needs more
  // than raw_size fails instead of overrunning.
  size_t decoded = entry->raw_size;
  if (BrotliDecoderDecompress(entry->size, data_.blob + entry->offset, &decoded,
                              reinterpret_cast<uint8_t*>(file.bytes.data())) != BROTLI_DECODER_RESULT_SUCCESS)
    return std::nullopt;
  file.bytes.resize(decoded);
  file.mime_type = mime_type_for(file.key);
  // Type and policy follow the entry found, not the path asked for, so a fallback to the start
  // page is still sent as HTML with its policy.
  if (ends_with(file.key, ".html")) file.content_security_policy = policy_;
  return file;
}

}  // namespace tavorin::shell
