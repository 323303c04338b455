// The document while a picture is in resize mode: the picture is the selection, and the
// ways of leaving resize mode differ in what they do to the pictures' handles.
#include "ParagraphNotation.h"
#include "ResizableDocument.h"

#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"
#include "support/FixedTextMeasurer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A selection range as the test reads it: both ends with their biases.
struct ResizeRange {
    qint64 startParagraph, startOffset;
    bool startBias;
    qint64 endParagraph, endOffset;
    bool endBias;
    bool operator==(const ResizeRange&) const = default;
};

void PrintTo(const ResizeRange& r, std::ostream* os) {
    *os << "(" << r.startParagraph << ", " << r.startOffset << (r.startBias ? " T" : " F") << ") to ("
        << r.endParagraph << ", " << r.endOffset << (r.endBias ? " T" : " F") << ")";
}

class RXDocumentResizeModeTest : public ::testing::Test {
protected:
    RXDocumentResizeModeTest() : installed(measurer) {
        RXUtilities::initialize();
        control.allowPictures = true;
        document = std::make_unique<ResizableDocument>(&control);
        control.doc = document.get();
    }

    // The document's paragraph at `index` (the document grows to hold it) holding `items`.
    std::shared_ptr<RXParagraph> paragraph(qint64 index, const char* items) {
        return ParagraphNotation::fill(*document, control, index, QString::fromUtf8(items));
    }

    static std::shared_ptr<RXPicture> pictureAt(const RXParagraph& p, qint64 index) {
        return std::dynamic_pointer_cast<RXPicture>(p.getItem(index));
    }

    ResizeRange range() const {
        RXInsertionOffset start(document.get());
        RXInsertionOffset end(document.get());
        document->getSelectionRange(start, end);
        return {start.paragraph, start.offset, start.bias, end.paragraph, end.offset, end.bias};
    }

    FixedTextMeasurer measurer;
    InstalledTextMeasurer installed;
    FakeRichTextControl control;
    std::unique_ptr<ResizableDocument> document;
};

TEST_F(RXDocumentResizeModeTest, ThePictureInResizeModeIsTheSelectionWhateverTheStoredRangeHolds) {
    paragraph(0, "[abc]");
    auto p = paragraph(1, "[ab][PIC][cd]");
    paragraph(2, "[xyz]");
    auto picture = pictureAt(*p, 1);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->getStartPosition(), 3);

    // A stored range elsewhere in the document gives way to the picture.
    document->setSelectionRange(0, 1, 2, 2);
    document->enterResizeMode(picture, p, 8);

    EXPECT_TRUE(document->isInResizeMode());
    EXPECT_TRUE(document->isSelected());
    EXPECT_EQ(document->getResizePicture(), picture);
    EXPECT_EQ(document->getResizeParagraph(), p);
    EXPECT_EQ(document->getResizeHandle(), 8);
    // Just before the picture to just after it, both ends belonging to what precedes them.
    EXPECT_EQ(range(), (ResizeRange{1, 2, false, 1, 3, false}));

    // Clearing the stored range leaves the picture selected.
    document->setSelectionRange();
    EXPECT_TRUE(document->isSelected());
    EXPECT_EQ(range(), (ResizeRange{1, 2, false, 1, 3, false}));
}

TEST_F(RXDocumentResizeModeTest, ThePictureRangeFollowsWhereThePictureStands) {
    const struct {
        const char* items;
        qint64 pictureIndex;
        ResizeRange expected;
    } cases[] = {
        {"[][PIC][]", 1, {0, 0, false, 0, 1, false}},             // alone between its guard runs
        {"[abcd][PIC]", 1, {0, 4, false, 0, 5, false}},           // at the paragraph's end
        {"[a][TAB][PIC][PIC][b]", 3, {0, 3, false, 0, 4, false}}, // the second of two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        auto p = paragraph(0, c.items);
        auto picture = pictureAt(*p, c.pictureIndex);
        ASSERT_TRUE(picture);
        document->enterResizeMode(picture, p, 0);
        EXPECT_EQ(range(), c.expected);
        document->clearResizePicture();
    }
}

TEST_F(RXDocumentResizeModeTest, OnlyThePictureInResizeModeDrawsAsSelected) {
    auto p = paragraph(0, "[ab][PIC][cd]");
    auto picture = pictureAt(*p, 1);
    document->enterResizeMode(picture, p, 0);

    EXPECT_TRUE(picture->isSelected());
    EXPECT_FALSE(p->getItem(0)->isSelected());
    EXPECT_FALSE(p->getItem(2)->isSelected());
    qint64 first = 0;
    qint64 last = 0;
    picture->getSelection(first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
}

TEST_F(RXDocumentResizeModeTest, LeavingResizeModeGivesTheStoredRangeBack) {
    auto p = paragraph(0, "[ab][PIC][cd]");
    auto picture = pictureAt(*p, 1);
    document->setSelectionRange(0, 1, 0, 2);
    document->enterResizeMode(picture, p, 5);
    const int changesBefore = control.selectionChanges;

    document->setResizePicture();

    EXPECT_FALSE(document->isInResizeMode());
    EXPECT_EQ(document->getResizePicture(), nullptr);
    EXPECT_EQ(document->getResizeParagraph(), nullptr);
    EXPECT_EQ(document->getResizeHandle(), -1);
    EXPECT_FALSE(picture->isResizeMode());
    EXPECT_TRUE(document->isSelected());
    EXPECT_EQ(range(), (ResizeRange{0, 1, false, 0, 2, false}));
    // Leaving resize mode is no change of the stored range: the host hears nothing.
    EXPECT_EQ(control.selectionChanges, changesBefore);

    // Without a stored range nothing is selected once resize mode is over.
    document->enterResizeMode(picture, p, 5);
    document->setSelectionRange();
    document->setResizePicture();
    EXPECT_FALSE(document->isSelected());
}

TEST_F(RXDocumentResizeModeTest, TheWaysOfLeavingDifferInTheHandlesTheyLeaveOn) {
    auto first = paragraph(0, "[a][PIC]");
    auto second = paragraph(1, "[PIC][b]");
    auto shown = pictureAt(*first, 1);
    auto other = pictureAt(*second, 0);
    ASSERT_TRUE(shown && other);

    // Forgetting the picture leaves its handles on.
    document->enterResizeMode(shown, first, 7);
    document->clearResizePicture();
    EXPECT_FALSE(document->isInResizeMode());
    EXPECT_EQ(document->getResizeHandle(), 0);
    EXPECT_TRUE(shown->isResizeMode());

    // Leaving switches them off only in the picture's own paragraph.
    other->setResizeMode(true);
    document->enterResizeMode(shown, first, 7);
    document->setResizePicture();
    EXPECT_FALSE(shown->isResizeMode());
    EXPECT_TRUE(other->isResizeMode());

    // Deselecting switches them off everywhere, but only while in resize mode.
    document->deselectResizePictures();
    EXPECT_TRUE(other->isResizeMode());
    EXPECT_EQ(document->getResizeHandle(), -1);
    document->enterResizeMode(shown, first, 8);
    document->deselectResizePictures();
    EXPECT_FALSE(shown->isResizeMode());
    EXPECT_FALSE(other->isResizeMode());
    EXPECT_FALSE(document->isInResizeMode());
    EXPECT_EQ(document->getResizeHandle(), -1);
}

TEST_F(RXDocumentResizeModeTest, APictureThatIsGoneEndsResizeMode) {
    auto p = paragraph(0, "[ab][PIC][cd]");
    {
        auto picture = pictureAt(*p, 1);
        document->enterResizeMode(picture, p, 8);
    }
    p->deleteSegment(3, 3);
    ASSERT_EQ(p->getItemCount(), 2);

    EXPECT_FALSE(document->isInResizeMode());
    EXPECT_FALSE(document->isSelected());
    EXPECT_EQ(document->getResizePicture(), nullptr);
    // Leaving again is harmless.
    document->setResizePicture();
    document->deselectResizePictures();
    EXPECT_EQ(document->getResizeHandle(), -1);
}

} // namespace
