#include "AllocationCounting.h"
#include "ModelFixture.h"

#include "richtext/model/RXStyleRun.h"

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
        AllocationCounting::count([&] { paragraph->composeLines(); });
        EXPECT_GT(paragraph->getLineCount(), characters / 100);
        return AllocationCounting::allocated.load();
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
