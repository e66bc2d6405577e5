#include "shell/allocator_tuning.h"

#include <malloc.h>

namespace tavorin::shell {

void keep_freed_memory_for_reuse() {
  // glibc's largest dynamic mmap threshold, and the trim threshold it pairs
  // with it (twice as large).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

void give_back_freed_memory() { malloc_trim(0); }

}  // namespace tavorin::shell
