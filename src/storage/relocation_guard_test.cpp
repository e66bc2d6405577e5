/*
 * Drives the write gate through its states and checks the answers writers get. One test walks from
 * open to relocated on a single thread; the other holds a permit while a second thread tries to
 * freeze.
 */
#include "storage/relocation_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace tavorin::storage {
namespace {

std::string answer() {
  auto allowed = check_database_writes_allowed();
  return allowed ? "allowed" : allowed.error();
}

class RelocationGuard : public ::testing::Test {
 protected:
  // The gate is one static object for the whole process, so a saved relocation would otherwise
  // carry over into the next test.
  void SetUp() override { testing_hooks::reset_relocation_guard(); }
  void TearDown() override { testing_hooks::reset_relocation_guard(); }
};

TEST_F(RelocationGuard, StatesAndTheirSentences) {
  EXPECT_EQ(answer(), "allowed");
  {
    RelocationFreeze freeze;
    EXPECT_EQ(answer(), kStorageRelocating);
    EXPECT_FALSE(permit_database_write());
  }
  EXPECT_EQ(answer(), "allowed") << "a freeze that was not committed reopens the gate";
  EXPECT_FALSE(relocation_pending());
  {
    RelocationFreeze freeze;
    freeze.commit();
  }
  EXPECT_TRUE(relocation_pending());
  auto permit = permit_database_write();
  ASSERT_FALSE(permit);
  EXPECT_EQ(permit.error(), "Storage was relocated. Restart Tavorin to continue.");
  {
    RelocationFreeze later;  // a second relocation in the same run
  }
  EXPECT_EQ(answer(), kStorageRelocated) << "an uncommitted freeze never reopens a saved relocation";
}

// A write that got its permit before the freeze could otherwise commit after
// the copy's snapshot and be lost.
TEST_F(RelocationGuard, FreezeWaitsForWritesAlreadyRunning) {
  // The optional lets the test return the permit at a chosen moment instead of at the end of the
  // scope.
  std::optional<Result<WritePermit>> permit(permit_database_write());
  ASSERT_TRUE(*permit);
  std::atomic<bool> frozen = false;
  std::thread relocation([&] {
    RelocationFreeze freeze;
    frozen = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(frozen) << "the freeze went ahead while a write was running";
  EXPECT_EQ(answer(), kStorageRelocating) << "new writes are refused while the freeze waits";
  // Destroying the permit takes the writer count from 1 to 0, which wakes the waiting freeze.
  permit.reset();
  relocation.join();
  EXPECT_TRUE(frozen);
  EXPECT_EQ(answer(), "allowed");
}

}  // namespace
}  // namespace tavorin::storage
