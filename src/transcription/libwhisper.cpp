/*
 * Opens the bundled whisper module at run time and collects its functions in a table, through
 * which the library is then called. load_libwhisper does this on its first call and hands the same
 * result to each later caller.
 */
#include "transcription/libwhisper.h"

#include "common/bundled_module.h"
#include "common/shared_library.h"

namespace tavorin::transcription {
namespace {

Result<Libwhisper> open_libwhisper() {
  TAVORIN_TRY(SharedLibrary library, SharedLibrary::open(whisper_module_path().string()));
  Libwhisper table;
  // Each lookup is checked, so callers get a table with all of these functions or an error, not a
  // partly filled one.
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_log_set));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_context_default_params));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_init_from_file_with_params_no_state));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_free));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_init_state));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_free_state));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_full_default_params));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_full_with_state));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_full_n_segments_from_state));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_full_get_segment_text_from_state));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_full_get_segment_t0_from_state));
  TAVORIN_CHECK(TAVORIN_RESOLVE(library, table, whisper_full_get_segment_t1_from_state));
  return table;
}

}  // namespace

std::filesystem::path whisper_module_path() {
  return bundled_module_path("TAVORIN_WHISPER_MODULE", "libtavorin-whisper.so");
}

// A failure is kept as well: later calls return the same error without trying again.
// Initialization of the static is thread-safe, so concurrent first calls open the module once.
const Result<Libwhisper>& load_libwhisper() {
  // Never destroyed: models and states still held when the process exits may
  // be freed through it as late as the last destructor.
  static const Result<Libwhisper>* loaded = new Result<Libwhisper>(open_libwhisper());
  return *loaded;
}

}  // namespace tavorin::transcription
