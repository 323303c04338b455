/*
 * Each malloc or realloc passes through note, which updates the shared atomics only while counting
 * is set, before glibc's own entry point allocates.
 */
#include "AllocationCounting.h"

#include <malloc.h>

namespace AllocationCounting {
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocated{0};
std::atomic<std::size_t> largest{0};

std::size_t liveHeap() {
#if FULGARA_COUNTS_ALLOCATIONS
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that glibc maps separately are in hblkhd, not in uordblks.
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}
} // namespace AllocationCounting

#if FULGARA_COUNTS_ALLOCATIONS
namespace {
void note(std::size_t size) {
    using namespace AllocationCounting;
    if (!counting.load(std::memory_order_relaxed))
        return;
    allocated.fetch_add(size, std::memory_order_relaxed);
    std::size_t seen = largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so a larger size stored by another thread ends the loop.
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}
} // namespace

extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_realloc(void* pointer, std::size_t size) noexcept;

void* malloc(std::size_t size) noexcept {
    note(size);
    return __libc_malloc(size);
}

void* realloc(void* pointer, std::size_t size) noexcept {
    // Adds the whole new size, not the growth: 100 bytes grown to 150 add 150.
    note(size);
    return __libc_realloc(pointer, size);
}
}
#endif
