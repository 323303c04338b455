#include "AllocationCounting.h"
#include "ModelFixture.h"

namespace {

class DocumentLoadAllocation : public ModelFixture {
protected:
    // The heap a new document keeps per paragraph after a load of `count` empty paragraphs,
    // from RTF or from XML, composed in page view (the paragraphs waiting for composition
    // are counted until it).
    double bytesPerParagraphLoaded(qint64 count, bool fromRtf) {
        const QByteArray rtf = "{\\rtf1 " + QByteArray("\\par ").repeated(count - 1) + "}";
        const QString xml = QStringLiteral("<root><Paragraphs>") +
                            QStringLiteral("<RXParagraph><RXStyleRun/></RXParagraph>").repeated(count) +
                            QStringLiteral("</Paragraphs></root>");
        control.mode = 0;
        document = std::make_unique<RXDocument>(&control, 0x808080);
        control.doc = document.get();
        document->deleteAll();
        // The fake's record of calls is no part of the document.
        const auto dropRecord = [this] {
            control.log = QStringList();
            control.pageEvents = {};
        };
        dropRecord();
        const std::size_t before = AllocationCounting::liveHeap();
        if (fromRtf)
            document->setRTF(rtf);
        else
            document->setXML(xml);
        document->markAllParagraphsDirty();
        document->markAllPagesDirty();
        document->compose();
        dropRecord();
        EXPECT_EQ(document->getParagraphCount(), count);
        return double(AllocationCounting::liveHeap() - before) / double(count);
    }
};

// The document's table of paragraphs grows by doubling while a file is read; kept so after
// the load, one paragraph past a power of two would cost a whole pointer again for every
// paragraph, for as long as the document is open.
TEST_F(DocumentLoadAllocation, aLoadedDocumentKeepsNoSpareRoomForParagraphs) {
    if (!FULGARA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "the heap is measured only with the C library's own allocator";
    for (const bool fromRtf : {false, true}) {
        const double atPowerOfTwo = bytesPerParagraphLoaded(8192, fromRtf);
        const double justPast = bytesPerParagraphLoaded(8193, fromRtf);
        EXPECT_LT(justPast - atPowerOfTwo, 4.0)
            << (fromRtf ? "RTF: " : "XML: ") << atPowerOfTwo << " then " << justPast << " bytes a paragraph";
    }
}

// Reading a short file into a document that held a long one: the tables the long one needed
// (of its paragraphs, and of their parts on the one page outside page view) would stay until
// the document closes.
TEST_F(DocumentLoadAllocation, aShortFileReadAfterALongOneKeepsNoTableOfIt) {
    if (!FULGARA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "the heap is measured only with the C library's own allocator";
    const auto bare = [](qint64 count) {
        return QStringLiteral("<root><Paragraphs>") +
               QStringLiteral("<RXParagraph><RXStyleRun/></RXParagraph>").repeated(count) +
               QStringLiteral("</Paragraphs></root>");
    };
    const QString longText = bare(50000);
    const QString shortText = bare(2);
    document->deleteAll();
    // The fake's record of calls is no part of the document.
    control.log = QStringList();
    const std::size_t before = AllocationCounting::liveHeap();
    // Each composed, as the control composes what it loads.
    document->setXML(longText);
    document->compose();
    document->setXML(shortText);
    document->compose();
    ASSERT_EQ(document->getParagraphCount(), 2);
    control.log = QStringList();
    control.pageEvents = {};
    // The long document's tables: 50,000 pointers of 16 bytes for its paragraphs, as many
    // for their parts on the one page outside page view, and half as much for the ids of
    // those parts when they were taken off it.
    EXPECT_LT(AllocationCounting::liveHeap() - before, std::size_t(100000));
}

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
