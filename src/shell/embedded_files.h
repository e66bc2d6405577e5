// Serving the embedded front end: the lookup with its fallbacks (so history
// routes survive a reload), Brotli decompression per request, the content type
// and, for HTML, the content security policy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/embedded_assets_data.h"

namespace tavorin::shell {

struct ServedFile {
  std::string key;    // the table key that was served, e.g. "/index.html"
  std::string bytes;  // decompressed content
  std::string mime_type;
  std::optional<std::string> content_security_policy;  // set for .html only
};

class EmbeddedFiles {
 public:
  explicit EmbeddedFiles(EmbeddedAssetData data);

  // `url_path` is the path part of the request URL, still percent-encoded.
  std::optional<ServedFile> serve(std::string_view url_path) const;
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }

 private:
  const EmbeddedAssetEntry* find(const std::string& key) const;

  EmbeddedAssetData data_;
  size_t count_ = 0;
  std::vector<std::string> script_hashes_;
  std::string policy_;
};

std::string mime_type_for(std::string_view path);

}  // namespace tavorin::shell
