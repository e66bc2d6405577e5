// A shared library opened by its versioned name when first needed, instead of
// by the dynamic loader at process start, and the functions taken from it.
//
// The program starts without the libraries (and their dependency stacks) that
// its first frame never uses. The types of the functions come from the
// libraries' own headers, so a table of them cannot drift from the prototypes.
// A library, once opened, stays open for the life of the process: the function
// pointers taken from it are kept in process-wide tables.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin {

// The failure when `soname` cannot be opened; `reason` is the loader's text.
std::string library_not_loaded_cause(std::string_view soname, std::string_view reason);
// The failure when `soname` opened but does not export `symbol`.
std::string symbol_missing_cause(std::string_view soname, std::string_view symbol);

class SharedLibrary {
 public:
  // `soname` may also be a module's path. Binds every reference of the library
  // at once (a missing dependency fails here, not in the middle of a call), and
  // keeps its symbols out of later global lookups. Failure: library_not_loaded_cause.
  static Result<SharedLibrary> open(std::string soname);

  const std::string& soname() const { return soname_; }

  // Sets `slot` to the function `symbol`, typed by the slot (a pointer type taken
  // with decltype from the library's header). Failure: symbol_missing_cause.
  template <typename Function>
  Status resolve(Function& slot, const char* symbol) const {
    void* address = find(symbol);
    if (!address) return fail(symbol_missing_cause(soname_, symbol));
    slot = reinterpret_cast<Function>(address);
    return ok_status();
  }

 private:
  SharedLibrary(std::string soname, void* handle) : soname_(std::move(soname)), handle_(handle) {}
  void* find(const char* symbol) const;

  std::string soname_;
  void* handle_ = nullptr;
};

}  // namespace tavorin

// Resolves into the member of `table` named like the library's function, so the
// member, its type and the symbol bound to it share one spelling.
#define TAVORIN_RESOLVE(library, table, function) (library).resolve((table).function, #function)
