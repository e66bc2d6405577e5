// The process-wide gate between database writes and a storage relocation.
//
// A relocation copies both databases to their new folders and saves
// storage.json; the running process keeps its start-up locations until the
// relaunch. A write that lands in the old databases after the copy began is not
// in the copy and is lost at the next start. So while a relocation copies, and
// for the rest of the run once it has been saved, every workspace and files
// database write is refused with a sentence instead of being silently dropped.
//
// Writers hold a `WritePermit` for the whole write: a relocation first waits for
// the permits already out, so no write can commit after the copy's snapshot.
// Reads need no permit.
#pragma once

#include "common/result.h"

namespace tavorin::storage {

inline constexpr const char* kStorageRelocated = "Storage was relocated. Restart Tavorin to continue.";
inline constexpr const char* kStorageRelocating = "Storage is being relocated. Try again in a moment.";

// One write in flight; a relocation waits until every permit is returned.
class WritePermit {
 public:
  WritePermit(WritePermit&& other) noexcept : held_(other.held_) { other.held_ = false; }
  WritePermit& operator=(WritePermit&&) = delete;
  ~WritePermit();

 private:
  friend Result<WritePermit> permit_database_write();
  WritePermit() = default;
  bool held_ = true;
};

// A permit for one database write, or "Storage was relocated. Restart Tavorin to
// continue." once a relocation was saved, or "Storage is being relocated. Try
// again in a moment." while one copies. Never waits.
Result<WritePermit> permit_database_write();
// The same check without holding anything; for callers that need only the answer.
Status check_database_writes_allowed();

// True once a relocation was saved in this run.
bool relocation_pending();

// Closes the gate for a relocation that is about to copy: refuses new permits at
// once, then waits until those already given out are returned. `commit` keeps it
// closed for the rest of the run; an uncommitted freeze reopens it on destruction.
class RelocationFreeze {
 public:
  RelocationFreeze();
  ~RelocationFreeze();
  RelocationFreeze(const RelocationFreeze&) = delete;
  RelocationFreeze& operator=(const RelocationFreeze&) = delete;
  void commit();

 private:
  bool committed_ = false;
  bool owns_ = false;  // false when the gate was already closed when it began
};

// Marks a saved relocation without a freeze.
void mark_relocated();

namespace testing_hooks {
// Reopens the gate (a new run, for tests).
void reset_relocation_guard();
}  // namespace testing_hooks

}  // namespace tavorin::storage
