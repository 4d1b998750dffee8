/*
 * Fixes three glibc malloc parameters, which also disables its dynamic mmap threshold.
 */
#include "common/heap.h"

#include <malloc.h>

namespace orvane {

void KeepFreedMemory() {
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
}

}  // namespace orvane
