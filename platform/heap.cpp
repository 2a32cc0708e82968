// glibc's mallopt, where the C library is glibc; other C libraries keep
// their own policy.
#include "platform/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tivra::platform {

void keep_freed_heap() {
#if defined(__GLIBC__)
  // Setting either threshold also turns off glibc's own sliding of them, so
  // the bound stays what is set here.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kept_heap_bytes));
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kept_heap_bytes));
#endif
}

}  // namespace tivra::platform
