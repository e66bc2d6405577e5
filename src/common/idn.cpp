/*
 * Turns a host name into ASCII and loads libidn2 only when a name has a byte outside ASCII. Plain
 * names therefore work even where the library is absent.
 */
#include "common/idn.h"

#include <idn2.h>

#include "common/shared_library.h"

namespace tavorin {
namespace {

struct Libidn2 {
  decltype(&::idn2_lookup_u8) idn2_lookup_u8 = nullptr;
  decltype(&::idn2_strerror) idn2_strerror = nullptr;
  decltype(&::idn2_free) idn2_free = nullptr;
};

const Result<Libidn2>& load_libidn2() {
  // Runs once per process, and its result is kept whether it succeeded or not: after a failed
  // load, later calls get the same error without another attempt.
  static const Result<Libidn2> loaded = []() -> Result<Libidn2> {
    TAVORIN_TRY(SharedLibrary library, SharedLibrary::open("libidn2.so.0"));
    Libidn2 table;
    TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, idn2_lookup_u8));
    TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, idn2_strerror));
    TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, idn2_free));
    return table;
  }();
  return loaded;
}

}  // namespace

Result<std::string> ascii_host_name(std::string_view utf8_name) {
  bool ascii = true;
  for (unsigned char c : utf8_name) ascii = ascii && c < 0x80;
  if (ascii) return std::string(utf8_name);
  const Result<Libidn2>& idn = load_libidn2();
  if (!idn) return idn.take_error();
  std::string input(utf8_name);
  uint8_t* output = nullptr;
  int rc = idn->idn2_lookup_u8(reinterpret_cast<const uint8_t*>(input.c_str()), &output,
                               IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  if (rc != IDN2_OK) return fail(idn->idn2_strerror(rc));
  std::string out(reinterpret_cast<char*>(output));
  // The library allocated the output, so it is copied first and released by the library's own
  // function.
  idn->idn2_free(output);
  return out;
}

}  // namespace tavorin
