/*
 * Opens a library at run time and looks up its functions by name, with failure sentences built in
 * one place.
 */
#include "common/shared_library.h"

#include <dlfcn.h>

namespace tavorin {

std::string library_not_loaded_cause(std::string_view soname, std::string_view reason) {
  return "could not load " + std::string(soname) + " (" + std::string(reason) + ")";
}

std::string symbol_missing_cause(std::string_view soname, std::string_view symbol) {
  return std::string(soname) + " has no function " + std::string(symbol);
}

Result<SharedLibrary> SharedLibrary::open(std::string soname) {
  // RTLD_NOW makes unresolved functions fail here rather than at a later call.
  void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // Read once, since dlerror clears its message; it may be null.
    const char* reason = dlerror();
    return fail(library_not_loaded_cause(soname, reason ? reason : "unknown reason"));
  }
  return SharedLibrary(std::move(soname), handle);
}

void* SharedLibrary::find(const char* symbol) const { return dlsym(handle_, symbol); }

}  // namespace tavorin
