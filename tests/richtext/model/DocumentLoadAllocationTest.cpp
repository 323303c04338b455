#include "AllocationCounting.h"
#include "ModelFixture.h"

namespace {

using DocumentLoadAllocation = ModelFixture;

// A load takes the text a slice at a time: the XML the program writes ends in a line
// break, and a trimmed copy of it to see whether it is empty would double the load's
// peak for a document of many small paragraphs.
TEST_F(DocumentLoadAllocation, readingTheProgramsOwnXmlTakesNoCopyOfTheText) {
    if (!FULGARA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are counted only with the C library's own allocator";
    while (document->getParagraphCount() < 20000)
        document->addNewParagraph();
    const QString xml = document->getXML();
    ASSERT_TRUE(xml.endsWith(QLatin1Char('\n')));
    const std::size_t textBytes = std::size_t(xml.size()) * sizeof(QChar);

    AllocationCounting::count([&] { document->setXML(xml); });

    EXPECT_EQ(document->getParagraphCount(), 20000);
    ASSERT_GT(AllocationCounting::allocated.load(), 0u) << "the stand-in malloc was not used";
    EXPECT_LT(AllocationCounting::largest.load(), textBytes / 4) << "text of " << textBytes << " bytes";
}

} // namespace
