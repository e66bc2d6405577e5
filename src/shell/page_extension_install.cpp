/*
 * Compares the installed module with the embedded bytes in full and writes it only when they
 * differ, so a damaged copy is replaced on the next call. Folders of other hashes go last, once
 * the wanted file is in place.
 */
#include "shell/page_extension_install.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "common/durable_file.h"
#include "common/private_files.h"

namespace tavorin::shell {
namespace {

constexpr const char* kModuleFile = "libtavorin-page-extension.so";

bool holds(const std::filesystem::path& file, const EmbeddedModule& module) {
  std::error_code ec;
  // A missing file sets ec instead of throwing, and so counts as not held.
  if (std::filesystem::file_size(file, ec) != module.size || ec) return false;
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size is checked again because the file may have changed since file_size, and memcmp must
  // not run past a shorter string.
  return bytes.size() == module.size && std::memcmp(bytes.data(), module.bytes, module.size) == 0;
}

}  // namespace

Result<std::filesystem::path> install_page_extension(const std::filesystem::path& root, const EmbeddedModule& module) {
  auto parent = root / "page-extension";
  auto folder = parent / module.sha256;
  auto file = folder / kModuleFile;
  if (!holds(file, module)) {
    TAVORIN_CHECK(create_private_directories(folder));
    std::string_view bytes(reinterpret_cast<const char*>(module.bytes), module.size);
    if (auto written = write_file_durably(file, bytes, {0600}); !written)
      return fail("Could not install the page bridge module: " + written.error());
  }
  // Only one instance runs per user, so no other program uses an older module.
  std::error_code ec;
  // A removal that fails is only noted in ec, which nothing reads, so a leftover folder does not
  // fail the install.
  for (const auto& entry : std::filesystem::directory_iterator(parent, ec))
    if (entry.path().filename() != module.sha256) std::filesystem::remove_all(entry.path(), ec);
  return folder;
}

}  // namespace tavorin::shell
