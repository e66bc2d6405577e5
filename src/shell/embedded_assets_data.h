// The shape of the embedded front end, as written by tools/embed_assets.cpp: one
// blob of Brotli-compressed files and a table sorted by path.
#pragma once

#include <cstddef>

namespace tavorin::shell {

struct EmbeddedAssetEntry {
  const char* path;  // "/index.html", "/assets/index-abc.js"; nullptr ends the table
  size_t offset;     // into the blob
  size_t size;       // compressed size
  size_t raw_size;   // decompressed size
};

struct EmbeddedAssetData {
  const unsigned char* blob;
  const EmbeddedAssetEntry* entries;  // sorted by path, byte order
  const char* const* script_hashes;   // "'sha256-…'" per script; nullptr ends the list
};

// The front end built into this executable.
EmbeddedAssetData embedded_asset_data();

}  // namespace tavorin::shell
