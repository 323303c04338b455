#pragma once

#include <atomic>
#include <cstddef>

// The blocks this test program allocates, counted by standing in for the C library's malloc
// and realloc (which Qt's strings and containers use). The sanitizers bring their own
// allocator, which must not be bypassed: there nothing is counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FULGARA_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define FULGARA_COUNTS_ALLOCATIONS 0
#endif
#endif
#if !defined(FULGARA_COUNTS_ALLOCATIONS) && defined(__GLIBC__)
#define FULGARA_COUNTS_ALLOCATIONS 1
#endif
#if !defined(FULGARA_COUNTS_ALLOCATIONS)
#define FULGARA_COUNTS_ALLOCATIONS 0
#endif

namespace AllocationCounting {

// Whether blocks are counted now.
extern std::atomic<bool> counting;
// The bytes asked for while counting.
extern std::atomic<std::size_t> allocated;
// The largest single block asked for while counting.
extern std::atomic<std::size_t> largest;

// The bytes the C library's allocator holds for the program now, in blocks given out; 0
// where blocks are not counted.
std::size_t liveHeap();

// Counts what `work` allocates, from zero.
template <typename Work>
void count(Work work) {
    allocated = 0;
    largest = 0;
    counting = true;
    work();
    counting = false;
}

} // namespace AllocationCounting
