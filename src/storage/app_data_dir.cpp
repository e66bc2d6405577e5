#include "storage/app_data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "storage/storage_paths.h"

namespace tavorin::storage {

Result<std::filesystem::path> resolve_app_data_dir() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return fs::path(xdg) / kBundleIdentifier;
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local/share" / kBundleIdentifier;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
    return fs::path(pw->pw_dir) / ".local/share" / kBundleIdentifier;
  return fail("Could not resolve app data directory: no home directory is known");
}

}  // namespace tavorin::storage
