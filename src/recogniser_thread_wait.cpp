// The on-device recogniser computes on OpenMP threads, and libgomp's waiting
// threads spin before they sleep. On a machine busy with other programs a
// spinning thread keeps a core from the one it waits for, and a decode that
// takes a second on a quiet machine took half a minute. Sleeping at once costs
// one wake-up per step. libgomp reads its settings from the environment in its
// own initialiser, which runs when the speech module is first opened; this one
// runs at start, before any other thread exists to read the environment. A
// policy the user chose is kept; an empty one counts as none.
#include <cstdlib>

namespace {

__attribute__((constructor(101))) void let_idle_recogniser_threads_sleep() {
  const char* policy = std::getenv("OMP_WAIT_POLICY");
  if (std::getenv("GOMP_SPINCOUNT") == nullptr && (policy == nullptr || *policy == '\0'))
    setenv("OMP_WAIT_POLICY", "passive", 1);
}

}  // namespace
