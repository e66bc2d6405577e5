/*
 * Checks that libraries open by name and give up their functions, using the C library, an absent
 * name and the program's own library tables. A failure must name what was missing. The last test
 * inspects the built program instead, since a library linked into it would be mapped at start
 * without any call to open.
 */
#include "common/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/child_process.h"
#include "common/libarchive.h"
#include "common/libargon2.h"
#include "common/libcurl.h"
#include "common/libsamplerate.h"
#include "common/libsndfile.h"

namespace tavorin {
namespace {

constexpr const char* kAbsentLibrary = "libtavorin-absent.so.1";

TEST(SharedLibrary, AMissingLibraryIsNamedInTheFailure) {
  Result<SharedLibrary> library = SharedLibrary::open(kAbsentLibrary);
  ASSERT_FALSE(library);
  // The loader's own reason follows the name, in brackets.
  EXPECT_EQ(library.error().rfind("could not load libtavorin-absent.so.1 (", 0), 0u) << library.error();
  // The cause built with an empty reason is the baseline, so a longer error proves that the
  // loader's text was included.
  EXPECT_GT(library.error().size(), library_not_loaded_cause(kAbsentLibrary, "").size()) << library.error();
}

TEST(SharedLibrary, AMissingFunctionIsNamedWithItsLibrary) {
  Result<SharedLibrary> libc = SharedLibrary::open("libc.so.6");
  ASSERT_TRUE(libc) << libc.error();
  decltype(&std::strlen) absent = nullptr;
  Status missing = libc->resolve(absent, "tavorin_absent_function");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "libc.so.6 has no function tavorin_absent_function");
  // A failed lookup returns before it assigns, so the slot keeps its null.
  EXPECT_EQ(absent, nullptr);

  decltype(&std::strlen) length = nullptr;
  ASSERT_TRUE(libc->resolve(length, "strlen"));
  EXPECT_EQ(length("four"), 4u);
}

// A misspelt function or a wrong name for a library fails here first, by name.
TEST(SharedLibrary, EveryLibraryTableLoads) {
  struct Case {
    const char* library;
    const std::string* failure;
  };
  // Keeps a pointer into the result it is given, so that result must outlive the table of cases.
  auto failure_of = [](const auto& loaded) { return loaded ? nullptr : &loaded.error(); };
  const Case cases[] = {
      {"libcurl", failure_of(load_libcurl())},
      {"libsndfile", failure_of(load_libsndfile())},
      {"libsamplerate", failure_of(load_libsamplerate())},
      {"libarchive", failure_of(load_libarchive())},
      {"libargon2", failure_of(load_libargon2())},
  };
  // The streamed message is evaluated only when the comparison fails, so a null failure is not
  // dereferenced.
  for (const Case& c : cases) EXPECT_EQ(c.failure, nullptr) << c.library << ": " << *c.failure;
}

// The programs start without these libraries mapped; linking one again would
// bring its whole dependency stack back into every start.
TEST(SharedLibrary, TheProgramDoesNotLinkTheLibrariesItOpensOnFirstUse) {
  ChildOutput dynamic = run_child({"readelf", "-d", TAVORIN_HEADLESS_BIN});
  ASSERT_EQ(dynamic.exit_status, 0) << dynamic.stderr_text;
  // Guards the loop below: with no dependency entries in the output, its searches would find
  // nothing and pass.
  ASSERT_NE(dynamic.stdout_text.find("(NEEDED)"), std::string::npos);
  for (const char* library : {"libcurl.so", "libsndfile.so", "libsamplerate.so", "libarchive.so", "libargon2.so",
                              "libvulkan.so", "libgomp.so"})
    EXPECT_EQ(dynamic.stdout_text.find(library), std::string::npos) << library;
}

}  // namespace
}  // namespace tavorin
