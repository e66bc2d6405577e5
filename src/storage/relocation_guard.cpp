#include "storage/relocation_guard.h"

#include <condition_variable>
#include <mutex>

namespace tavorin::storage {
namespace {

enum class GateState { kOpen, kCopying, kRelocated };

// A counter rather than a reader-writer lock: a freeze refuses new permits at
// once and then only waits for the writes already running, so a steady stream of
// writes can never hold a relocation off.
struct Gate {
  std::mutex mutex;
  std::condition_variable drained;
  GateState state = GateState::kOpen;
  int writers = 0;
};

Gate& gate() {
  static Gate g;
  return g;
}

Status refusal(GateState state) {
  if (state == GateState::kRelocated) return fail(kStorageRelocated);
  if (state == GateState::kCopying) return fail(kStorageRelocating);
  return ok_status();
}

}  // namespace

WritePermit::~WritePermit() {
  if (!held_) return;
  std::lock_guard lock(gate().mutex);
  if (--gate().writers == 0) gate().drained.notify_all();
}

Result<WritePermit> permit_database_write() {
  std::lock_guard lock(gate().mutex);
  TAVORIN_CHECK(refusal(gate().state));
  ++gate().writers;
  return WritePermit();
}

Status check_database_writes_allowed() {
  std::lock_guard lock(gate().mutex);
  return refusal(gate().state);
}

bool relocation_pending() {
  std::lock_guard lock(gate().mutex);
  return gate().state == GateState::kRelocated;
}

RelocationFreeze::RelocationFreeze() {
  std::unique_lock lock(gate().mutex);
  if (gate().state == GateState::kOpen) {
    gate().state = GateState::kCopying;
    owns_ = true;
  }
  gate().drained.wait(lock, [] { return gate().writers == 0; });
}

RelocationFreeze::~RelocationFreeze() {
  std::lock_guard lock(gate().mutex);
  if (committed_) {
    gate().state = GateState::kRelocated;
  } else if (owns_ && gate().state == GateState::kCopying) {
    gate().state = GateState::kOpen;
  }
}

void RelocationFreeze::commit() { committed_ = true; }

void mark_relocated() {
  std::lock_guard lock(gate().mutex);
  gate().state = GateState::kRelocated;
}

namespace testing_hooks {
void reset_relocation_guard() {
  std::lock_guard lock(gate().mutex);
  gate().state = GateState::kOpen;
}
}  // namespace testing_hooks

}  // namespace tavorin::storage
