/*
 * Resolves folders in layers: an absolute variable wins, otherwise a default is joined to the home
 * folder, and the app identifier comes last. A missing home is passed up as the error, while the
 * runtime folder needs no home and cannot fail that way.
 */
#include "common/app_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tavorin {
namespace {

namespace fs = std::filesystem;

const char* absolute_env(const char* name) {
  const char* value = std::getenv(name);
  // An empty value has NUL as its first character, so it counts as unset.
  return value && value[0] == '/' ? value : nullptr;
}

}  // namespace

Result<fs::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return fs::path(pw->pw_dir);
  return fail(std::string(kNoHomeDirectory));
}

Result<fs::path> xdg_folder(XdgFolder which) {
  const char* variable = "XDG_CONFIG_HOME";
  const char* below_home = ".config";
  // The comma joins both assignments under the `if`; kConfig keeps the initial pair.
  if (which == XdgFolder::kData) variable = "XDG_DATA_HOME", below_home = ".local/share";
  if (which == XdgFolder::kCache) variable = "XDG_CACHE_HOME", below_home = ".cache";
  if (const char* set = absolute_env(variable)) return fs::path(set);
  TAVORIN_TRY(fs::path home, home_folder());
  return home / below_home;
}

Result<fs::path> app_folder(XdgFolder which) {
  TAVORIN_TRY(fs::path base, xdg_folder(which));
  return base / kAppIdentifier;
}

fs::path app_runtime_folder() {
  if (const char* runtime = absolute_env("XDG_RUNTIME_DIR")) return fs::path(runtime) / kAppIdentifier;
  return fs::path("/tmp") / (std::string(kAppIdentifier) + "-" + std::to_string(::getuid()));
}

}  // namespace tavorin
