// The bridge's web process module, built into the program and put where the web
// processes load it from: a folder of its own under the user's runtime folder,
// named by the module's SHA-256, so a program and the module it was built with
// always go together and a running web process never sees its file replaced.
#pragma once

#include <cstddef>
#include <filesystem>

#include "common/result.h"

namespace tavorin::shell {

struct EmbeddedModule {
  const unsigned char* bytes;
  size_t size;
  const char* sha256;  // 64 lower-case hexadecimal digits
};

// The module built into this executable (generated at build time).
EmbeddedModule embedded_page_extension();

// Makes `root`/page-extension/<sha256>/ hold exactly the module (written to a
// temporary name and renamed, folders 0700) and answers that folder. Folders of
// other builds' modules are removed. A folder already holding the same bytes is
// used as it is.
Result<std::filesystem::path> install_page_extension(const std::filesystem::path& root, const EmbeddedModule& module);

}  // namespace tavorin::shell
