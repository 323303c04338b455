#include "ModelFixture.h"

#include "richtext/model/RXStyleRun.h"

#include <atomic>
#include <cstddef>

// The bytes a composition allocates, counted by standing in for the C library's malloc and
// realloc (which Qt's strings use) in this program alone. The sanitizers bring their own
// allocator, which must not be bypassed: there the count is not taken.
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

namespace {
std::atomic<bool> gCounting{false};
std::atomic<std::size_t> gAllocated{0};
} // namespace

#if FULGARA_COUNTS_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

void* malloc(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed))
        gAllocated.fetch_add(size, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* realloc(void* pointer, std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed))
        gAllocated.fetch_add(size, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
}
#endif

namespace {

class LineCopyAllocation : public ModelFixture {
protected:
    // The bytes allocated while a paragraph of one run of `characters` characters of
    // words is composed from scratch.
    std::size_t bytesComposing(qint64 characters) {
        QString text = QStringLiteral("word ").repeated(qsizetype(characters / 5 + 1));
        text.truncate(qsizetype(characters));
        auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
        run->setFontSize(10);
        auto paragraph = paragraphWith(0, {run});
        gAllocated = 0;
        gCounting = true;
        paragraph->composeLines();
        gCounting = false;
        EXPECT_GT(paragraph->getLineCount(), characters / 100);
        return gAllocated.load();
    }
};

// Each line holds a copy of its own characters only: copying the run up to each line's
// end would allocate in the square of the paragraph's length.
TEST_F(LineCopyAllocation, aLongRunsLinesCopyOnlyTheirOwnCharacters) {
    if (!FULGARA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are counted only with the C library's own allocator";
    const std::size_t small = bytesComposing(25000);
    const std::size_t large = bytesComposing(100000);
    ASSERT_GT(small, 0u) << "the stand-in malloc was not used";
    EXPECT_LT(double(large) / double(small), 5.0) << small << " bytes, then " << large;
    // A line of 46 characters and its items take some hundreds of bytes; a copy of the run
    // up to the line's end would take a hundred times that.
    EXPECT_LT(large / 100000, 200u);
}

} // namespace
