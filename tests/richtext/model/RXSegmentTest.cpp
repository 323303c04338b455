/*
 * Checks how a range of the document is copied out into a segment, and what a segment does with
 * the paragraphs it holds. Each test fills the document with one single-run paragraph per string
 * and compares the texts of the copies. Insertion offsets count the gaps between characters from
 * 0, whereas a segment's own copy call takes character positions from 1.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXSegment.h"
#include "richtext/model/RXStyleRun.h"

class RXSegmentTest : public ModelFixture {
protected:
    // Clears the document first because the new paragraphs are added at indexes counted from 0.
    void setTexts(const QStringList& texts) {
        document->clearParagraphs();
        for (qint64 i = 0; i < texts.size(); ++i)
            paragraphWith(i, {std::make_shared<RXStyleRun>(&control, texts[i], true, -1)});
    }
    RXInsertionOffset at(qint64 paragraph, qint64 offset) { return RXInsertionOffset(document.get(), paragraph, offset, false); }
    static QStringList texts(const RXSegment& segment) {
        QStringList out;
        for (qint64 i = 0; i < segment.getNumberOfParagraphs(); ++i)
            out << segment.getParagraph(i)->getText(false);
        return out;
    }
};

// Offsets 1 to 4 of Hello give "ell". Across paragraphs the first and last are cut and the middle
// is whole; an end piece with no characters still counts as a paragraph.
TEST_F(RXSegmentTest, ARangeIsCopiedOutParagraphByParagraph) {
    setTexts({QStringLiteral("Hello"), QStringLiteral("big"), QStringLiteral("World")});
    struct Case {
        qint64 sp, so, ep, eo;
        QStringList expected;
    };
    const Case cases[] = {
        {0, 1, 0, 4, {"ell"}},
        {0, 3, 2, 2, {"lo", "big", "Wo"}},
        {0, 5, 2, 0, {"", "big", ""}},
        {1, 0, 2, 5, {"big", "World"}},
    };
    for (const Case& c : cases) {
        const RXInsertionOffset start = at(c.sp, c.so);
        const RXInsertionOffset end = at(c.ep, c.eo);
        const RXSegment segment = document->getSegment(&start, &end);
        EXPECT_EQ(texts(segment), c.expected) << c.sp << "," << c.so << " to " << c.ep << "," << c.eo;
        for (qint64 i = 0; i < segment.getNumberOfParagraphs(); ++i) {
            // A copy has no place in the document, hence index -1, and carries an id that no
            // document paragraph has.
            EXPECT_EQ(segment.getParagraph(i)->getAbsoluteIndex(), -1);
            for (qint64 k = 0; k < document->getParagraphCount(); ++k)
                EXPECT_NE(segment.getParagraph(i)->getId(), document->getParagraph(k)->getId());
        }
    }
    // The document is unchanged.
    EXPECT_EQ(document->getText(), QStringLiteral("Hello\rbig\rWorld"));
}

// A null, cleared or equal end, ends in reverse order and a paragraph index past the last all give
// zero paragraphs.
TEST_F(RXSegmentTest, NoRangeGivesAnEmptySegment) {
    setTexts({QStringLiteral("Hello"), QStringLiteral("World")});
    const RXInsertionOffset a = at(0, 2);
    const RXInsertionOffset b = at(1, 1);
    const RXInsertionOffset missing = at(7, 0);
    RXInsertionOffset unset(document.get());
    unset.clear();
    EXPECT_EQ(document->getSegment(nullptr, &b).getNumberOfParagraphs(), 0);
    EXPECT_EQ(document->getSegment(&a, nullptr).getNumberOfParagraphs(), 0);
    EXPECT_EQ(document->getSegment(&a, &a).getNumberOfParagraphs(), 0);
    EXPECT_EQ(document->getSegment(&b, &a).getNumberOfParagraphs(), 0);
    EXPECT_EQ(document->getSegment(&unset, &b).getNumberOfParagraphs(), 0);
    EXPECT_EQ(document->getSegment(&a, &unset).getNumberOfParagraphs(), 0);
    EXPECT_EQ(document->getSegment(&a, &missing).getNumberOfParagraphs(), 0);
}

TEST_F(RXSegmentTest, ASegmentBindsItsCopiesToAControl) {
    setTexts({QStringLiteral("Hello")});
    RXSegment segment;
    segment.addParagraph(document->getParagraph(0).get());
    // Both positions count from 1 and are included, so 2 to 3 of Hello is "el".
    segment.addParagraph(document->getParagraph(0).get(), 2, 3);
    EXPECT_EQ(texts(segment), (QStringList{"Hello", "el"}));
    // Two copies are held, so 2 is the first index out of range.
    EXPECT_EQ(segment.getParagraph(2), nullptr);
    EXPECT_EQ(segment.getParagraph(-1), nullptr);
    FakeRichTextControl other;
    other.doc = document.get();
    segment.setParent(&other);
    // Items keep their own control pointer, so binding has to reach them as well as the paragraph.
    EXPECT_EQ(segment.getParagraph(0)->parentControl, &other);
    EXPECT_EQ(segment.getParagraph(0)->getItem(0)->parentControl, &other);
    EXPECT_THROW(segment.addParagraph(nullptr), NilObjectException);
}
