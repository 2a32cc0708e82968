// How the till's heap gives memory back to the system.
//
// A print builds a raster and its ESC/POS bytes (about 150 KB each) and frees
// them at the end. With glibc's defaults both are mmap'd afresh and the top
// of the heap is trimmed after each print, so every receipt pays again for
// the page faults of memory it has just returned: about a fifth of a warm
// receipt's time. Keeping freed memory up to a fixed bound removes that cost
// for a bounded, measured amount of resident memory (bench/render_bench and
// bench/print_memory_bench.mjs).
#pragma once

#include <cstddef>

namespace tivra::platform {

// Freed memory the heap keeps before it trims its top, and the size from
// which an allocation gets pages of its own.
inline constexpr std::size_t kept_heap_bytes = std::size_t{8} << 20;

// Sets both glibc thresholds to kept_heap_bytes; does nothing elsewhere.
// Call it once, first thing in main, before any thread starts.
void keep_freed_heap();

}  // namespace tivra::platform
