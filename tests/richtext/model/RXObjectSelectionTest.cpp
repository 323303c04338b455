/*
 * Checks how an item works out its part of the document's selection, and how that part is
 * highlighted. The fixture fills a document with five paragraphs of 20 characters; itemAt() then
 * makes separate items that point at one of them and claim a range of positions. A test sets the
 * selection on the document first and then asks the item, which finds the selection through its
 * paragraph, its control and the document. The last test takes these links away one by one.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXStyleRun.h"

#include <QPainter>

namespace {

// Items placed by hand in paragraphs of a five-paragraph document.
class RXObjectSelection : public ModelFixture {
protected:
    RXObjectSelection() {
        for (int i = 0; i < 5; ++i)
            paragraphs.push_back(paragraphWith(
                i, {std::make_shared<RXStyleRun>(&control, QString(20, QLatin1Char('x')), true, -1)}));
    }

    // An item of the paragraph covering first..last.
    std::shared_ptr<RXStyleRun> itemAt(qint64 paragraph, qint64 first, qint64 last) {
        // A last position one below the first gives an empty text, which is how the tests get an
        // item of no length.
        auto item =
            std::make_shared<RXStyleRun>(&control, QString(last - first + 1, QLatin1Char('a')), true, -1);
        // The item points at the paragraph but is not added to its items, so it may overlap the
        // text already there.
        item->setParagraph(paragraphs[size_t(paragraph)].get());
        item->setPosition(first);
        return item;
    }

    // Both ends start at 0, so a result of -1 must have been written by getSelection.
    std::pair<qint64, qint64> selection(RXObject& item) {
        qint64 first = 0;
        qint64 last = 0;
        item.getSelection(first, last);
        return {first, last};
    }

    std::vector<std::shared_ptr<RXParagraph>> paragraphs;
};

using Range = std::pair<qint64, qint64>;

// The ends are caret places: from 2 to 5 covers the characters 3, 4 and 5. The range is counted
// from the item's own start, beginning with 1, and is not cut to the item. For 1-3 it is 3 to 5
// although the item has three characters; for 4-6 it is 3 - 4 + 1 = 0 to 5 - 4 + 1 = 2.
TEST_F(RXObjectSelection, withinOneParagraph) {
    document->setSelectionRange(1, 2, 1, 5);
    const struct {
        qint64 first, last;
        bool selected;
        Range range;
        bool firstSelected, lastSelected;
    } cases[] = {
        {1, 3, true, {3, 5}, false, true},     {4, 6, true, {0, 2}, false, false},
        {3, 5, true, {1, 3}, true, true},      {6, 9, false, {-1, -1}, false, false},
        {2, 2, false, {-1, -1}, false, false},
    };
    for (const auto& c : cases) {
        auto item = itemAt(1, c.first, c.last);
        EXPECT_EQ(item->isSelected(), c.selected) << c.first << "-" << c.last;
        EXPECT_EQ(selection(*item), c.range) << c.first << "-" << c.last;
        EXPECT_EQ(item->isFirstPositionSelected(), c.firstSelected) << c.first << "-" << c.last;
        EXPECT_EQ(item->isLastPositionSelected(), c.lastSelected) << c.first << "-" << c.last;
    }
}

// Selected are the characters from 5 on in paragraph 2, the whole of paragraph 3 and the first
// character of paragraph 4.
TEST_F(RXObjectSelection, acrossParagraphs) {
    document->setSelectionRange(2, 4, 4, 1);
    auto middle = itemAt(3, 1, 20);
    EXPECT_TRUE(middle->isSelected());
    EXPECT_EQ(selection(*middle), Range(1, 20));

    auto startHead = itemAt(2, 1, 3);
    EXPECT_FALSE(startHead->isSelected());
    auto startTail = itemAt(2, 4, 8);
    EXPECT_TRUE(startTail->isSelected());
    // Character 5 is the second of an item starting at 4. As the selection goes on into the next
    // paragraph, the range ends at the item's length, 5.
    EXPECT_EQ(selection(*startTail), Range(2, 5));

    auto endHead = itemAt(4, 1, 3);
    EXPECT_TRUE(endHead->isSelected());
    EXPECT_EQ(selection(*endHead), Range(1, 1));
    auto endTail = itemAt(4, 2, 4);
    EXPECT_FALSE(endTail->isSelected());

    for (qint64 outside : {0, 1})
        EXPECT_FALSE(itemAt(outside, 1, 3)->isSelected());
    // Items of no length at either end are in the selection.
    auto marker = itemAt(4, 9, 8);
    EXPECT_TRUE(marker->isSelected());
}

TEST_F(RXObjectSelection, anEmptyParagraphInTheSelectionIsHighlightedFiveWide) {
    paragraphs[3]->items.clear();
    // The items were cleared directly, so the paragraph has to be told that it changed.
    paragraphs[3]->makeDirty();
    document->setSelectionRange(2, 4, 4, 1);
    auto item = itemAt(3, 1, 0);
    item->setText(QString(), -1);
    EXPECT_TRUE(item->isSelected());
    // There is no character to give a range for, so the ends are -1 although the item is selected;
    // emptySelect carries that case.
    EXPECT_EQ(selection(*item), Range(-1, -1));
    EXPECT_TRUE(item->rare().emptySelect);

    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter g(&picture);
    item->drawSelectedBackground(&g, 10, 40, 2, 12, false);
    g.end();
    savePicture(picture);
    qint64 x, y, w, h;
    item->getSelectionDimensions(x, y, w, h);
    // Drawing stores the highlighted area in the item. It starts at 10 and is 5 wide, so column 14
    // is the last one painted and 15 stays white.
    EXPECT_EQ(QList<qint64>({x, y, w, h}), QList<qint64>({10, 2, 5, 12}));
    EXPECT_EQ(picture.pixel(14, 5), 0xFFDADADAu);
    EXPECT_EQ(picture.pixel(15, 5), 0xFFFFFFFFu);
}

TEST_F(RXObjectSelection, aBareCaretSelectsNothing) {
    document->setSelectionRange(1, 3, 1, 3);
    // The item covers the caret's position, so it is the equal ends of the selection that leave it
    // unselected.
    auto item = itemAt(1, 1, 10);
    EXPECT_FALSE(item->isSelected());
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter g(&picture);
    item->drawSelectedBackground(&g, 0, 40, 0, 20, false);
    g.end();
    EXPECT_EQ(picture.pixel(2, 2), 0xFFFFFFFFu);
    // Without any selection the ends read as one caret too.
    document->setSelectionRange();
    EXPECT_FALSE(item->isSelected());
}

TEST_F(RXObjectSelection, missingObjectsRaise) {
    document->setSelectionRange(1, 2, 1, 5);
    auto orphan = std::make_shared<RXStyleRun>(&control, QStringLiteral("abc"), true, -1);
    EXPECT_THROW(orphan->isSelected(), NilObjectException);
    qint64 first, last;
    EXPECT_THROW(orphan->getSelection(first, last), NilObjectException);
    // Made while the control still has its document; the links are cut afterwards.
    auto item = itemAt(1, 1, 3);
    control.doc = nullptr;
    EXPECT_THROW(item->isSelected(), NilObjectException);
    item->parentControl = nullptr;
    EXPECT_THROW(item->getObjectColor(), NilObjectException);
    EXPECT_THROW(item->getObjectScale(false, 1.0), NilObjectException);
    // With true the given scale is returned as it is, without a look at the control.
    EXPECT_EQ(item->getObjectScale(true, 4.0), 4.0);
}

} // namespace
