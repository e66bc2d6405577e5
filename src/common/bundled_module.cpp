/*
 * Finds a bundled module by trying the environment override, then the executable's folder, then
 * the installed layout, whose path is returned without checking that it exists.
 */
#include "common/bundled_module.h"

#include <cstdlib>
#include <system_error>

namespace tavorin {
namespace {

std::filesystem::path executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : exe.parent_path();
}

}  // namespace

std::filesystem::path bundled_module_path(const char* environment_variable, const char* file_name) {
  if (const char* env = std::getenv(environment_variable); env && *env) return env;
  auto dir = executable_dir();
  auto beside = dir / file_name;
  // With an error code, a failed lookup counts as absent instead of throwing.
  std::error_code ec;
  if (std::filesystem::exists(beside, ec)) return beside;
  return dir / ".." / "lib" / "tavorin" / file_name;
}

}  // namespace tavorin
