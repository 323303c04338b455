#include "ModelFixture.h"
#include "ParagraphsFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXStyleRun.h"

namespace {

using CaretPlace = FakeRichTextControl::CaretPlace;

CaretPlace caretPlaceOf(const RXInsertionPoint& caret) {
    return {caret.io.paragraph, caret.io.offset, caret.io.bias};
}

using RXInsertionPointTest = ParagraphsFixture;

TEST_F(RXInsertionPointTest, TheDocumentsCaretStartsAtTheBeginningAndTellsItsMoves) {
    const RXInsertionPoint& caret = document->getInsertionPoint();
    EXPECT_EQ(caret.doc, document.get());
    EXPECT_EQ(caret.parentControl, &control);
    EXPECT_TRUE(caret.trackChanges);
    EXPECT_EQ(caretPlaceOf(caret), (CaretPlace{0, 0, false}));
    EXPECT_EQ(caret.currentProxyParagraph, -1);
    EXPECT_FALSE(caret.getCaretState());
}

TEST_F(RXInsertionPointTest, PlacementsAreHeldToTheDocument) {
    addParagraphs({5, 0, 3});
    struct Case {
        qint64 paragraph, offset;
        bool bias;
        CaretPlace expected;
        bool atEnd;
    };
    const Case cases[] = {
        {-3, 7, false, {0, 0, true}, false}, // before the first paragraph: its start
        {8, 2, true, {2, 3, false}, false},  // past the last: its end
        {0, 40, true, {0, 6, true}, true},   // just after the end, with the caller's bias
        {0, 5, true, {0, 5, true}, false},
        {0, 0, false, {0, 0, true}, false},  // the document's start always belongs ahead
        {1, 0, false, {1, 0, false}, false}, // an empty paragraph keeps the caller's bias
        {1, 3, true, {1, 0, true}, false},
        {2, -4, false, {2, 0, false}, false},
    };
    RXInsertionPoint& caret = document->getInsertionPoint();
    for (const Case& c : cases) {
        caret.setInsertionPoint(c.paragraph, c.offset, true, c.bias);
        const auto what = QStringLiteral("(%1, %2)").arg(c.paragraph).arg(c.offset).toStdString();
        EXPECT_EQ(caretPlaceOf(caret), c.expected) << what;
        EXPECT_EQ(caret.isAtEndOfParagraph(), c.atEnd) << what;
        EXPECT_EQ(caretPlaceOf(RXInsertionPoint(&control, document.get(), false)), (CaretPlace{0, 0, false}));
        EXPECT_EQ(caret.previousInsertionOffset.operator_compare(&caret.io), 0) << what;
        EXPECT_EQ(caret.previousInsertionOffset.bias, caret.io.bias) << what;
    }
}

TEST_F(RXInsertionPointTest, OtherFormsGoThroughTheIndex) {
    addParagraphs({5, 0, 3});
    RXInsertionPoint& caret = document->getInsertionPoint();
    const RXInsertionOffset position(document.get(), 2, 1, true);
    caret.setInsertionPoint(&position, false);
    EXPECT_EQ(caretPlaceOf(caret), (CaretPlace{2, 1, true}));
    caret.setInsertionPoint(nullptr, false);
    EXPECT_EQ(caretPlaceOf(caret), (CaretPlace{0, 0, true}));
    caret.setInsertionPoint(document->getParagraph(2), 2, false, false);
    EXPECT_EQ(caretPlaceOf(caret), (CaretPlace{2, 2, false}));
    caret.setInsertionPoint(std::shared_ptr<RXParagraph>(), 1, false, true);
    EXPECT_EQ(caretPlaceOf(caret), (CaretPlace{2, 2, false}));

    // A copy never moves the caret.
    RXInsertionOffset copy = caret.getOffset();
    copy.set(0, 1);
    EXPECT_EQ(caretPlaceOf(caret), (CaretPlace{2, 2, false}));
}

TEST_F(RXInsertionPointTest, TheHostHearsOfEveryRealMoveOnce) {
    addParagraphs({5, 0, 3});
    RXInsertionPoint& caret = document->getInsertionPoint();
    QList<CaretPlace> liveAtEvent;
    control.onInsertionPointChanged = [&](const RXInsertionOffset&, RXInsertionOffset& current) {
        liveAtEvent.append({current.paragraph, current.offset, current.bias});
    };
    caret.setInsertionPoint(0, 0, false, true); // the bias alone changes
    caret.setInsertionPoint(0, 3, false, false);
    caret.setInsertionPoint(0, 3, true, false); // repeated
    caret.setInsertionPoint(0, 3, false, true); // the bias alone
    caret.setInsertionPoint(2, 1, false, true);
    ASSERT_EQ(control.insertionPointChanges.size(), 2);
    EXPECT_EQ(control.insertionPointChanges[0].previous, (CaretPlace{0, 0, true}));
    EXPECT_EQ(control.insertionPointChanges[0].current, (CaretPlace{0, 3, false}));
    EXPECT_EQ(control.insertionPointChanges[1].previous, (CaretPlace{0, 3, true}));
    EXPECT_EQ(control.insertionPointChanges[1].current, (CaretPlace{2, 1, true}));
    // The host gets the caret's own position, not a copy.
    EXPECT_EQ(control.insertionPointChanges[1].live, &caret.io);
    EXPECT_EQ(liveAtEvent.size(), 2);

    // After a reset a placement is no repetition; it is told when it lands elsewhere than
    // the last move ended.
    caret.reset();
    EXPECT_FALSE(caret.io.isSet());
    EXPECT_EQ(caret.getCurrentParagraph(), nullptr);
    EXPECT_EQ(caret.getHeightToOffset(), 0);
    EXPECT_FALSE(caret.isAtEndOfParagraph());
    caret.setInsertionPoint(2, 1, false, true);
    EXPECT_EQ(caretPlaceOf(caret), (CaretPlace{2, 1, true}));
    EXPECT_EQ(control.insertionPointChanges.size(), 2);
    caret.reset();
    caret.setInsertionPoint(1, 0, false, true);
    EXPECT_EQ(control.insertionPointChanges.size(), 3);

    // A caret that does not track changes never tells.
    RXInsertionPoint scratch(&control, document.get(), false);
    scratch.setInsertionPoint(1, 0, true, true);
    scratch.setInsertionPoint(2, 2, true, true);
    EXPECT_EQ(control.insertionPointChanges.size(), 3);
}

TEST_F(RXInsertionPointTest, WithoutParagraphsTheCaretStaysWhereItIs) {
    RXInsertionPoint& caret = document->getInsertionPoint();
    caret.setInsertionPoint(3, 2, true, true);
    EXPECT_EQ(caretPlaceOf(caret), (CaretPlace{0, 0, false}));
    EXPECT_EQ(caret.getCurrentParagraph(), nullptr);
    EXPECT_EQ(caret.getCaretOffset(true), 0.0);
    EXPECT_TRUE(control.insertionPointChanges.isEmpty());
}

// "aaaa bbbb cccc" in 10-point characters broken five a line, its first two lines on page
// 0 and its last on page 1 (25 points of text area a page), in page view.
class RXInsertionPointPartsTest : public ModelFixture {
protected:
    RXInsertionPointPartsTest() {
        control.mode = 0;
        auto run = std::make_shared<RXStyleRun>(&control, QStringLiteral("aaaa bbbb cccc"), true, -1);
        run->setFontSize(10);
        paragraph = paragraphWith(0, {run});
        paragraph->setLeftMargin((468.0 - 50.0) / 72.0);
        paragraph->setBeforeSpace(0.0);
        paragraph->setAfterSpace(0.0);
        document->setPageHeight(2.0 + 25.0 / 72.0);
        document->compose();
    }
    RXInsertionPoint& caret() { return document->getInsertionPoint(); }

    std::shared_ptr<RXParagraph> paragraph;
};

TEST_F(RXInsertionPointPartsTest, TheCaretsLineDecidesItsPart) {
    ASSERT_EQ(paragraph->getLineCount(), 3);
    ASSERT_EQ(paragraph->getProxyItemCount(), 2);
    const auto top = paragraph->getProxyItem(0);
    const auto bottom = paragraph->getProxyItem(1);
    struct Case {
        qint64 offset;
        bool bias;
        qint64 proxy;
    };
    const Case cases[] = {{3, false, 0}, {10, false, 0}, {10, true, 1}, {12, false, 1}, {14, true, 1}, {0, true, 0}};
    for (const Case& c : cases) {
        caret().setInsertionPoint(0, c.offset, true, c.bias);
        EXPECT_EQ(caret().currentProxyParagraph, paragraph->getProxyItem(c.proxy)->getProxyId()) << c.offset;
        EXPECT_EQ(caret().getCurrentProxyParagraph(), paragraph->getProxyItem(c.proxy)) << c.offset;
    }

    // Named through a part, the caret counts from its first line and stays on it once,
    // even where its line lies on the part before.
    caret().setInsertionPoint(*bottom, 2, true, false);
    EXPECT_EQ(caretPlaceOf(caret()), (CaretPlace{0, 12, false}));
    EXPECT_EQ(caret().currentProxyParagraph, bottom->getProxyId());
    caret().setInsertionPoint(*bottom, 0, true, false);
    EXPECT_EQ(caretPlaceOf(caret()), (CaretPlace{0, 10, false}));
    EXPECT_EQ(caret().currentProxyParagraph, bottom->getProxyId());
    caret().findProxy();
    EXPECT_EQ(caret().currentProxyParagraph, top->getProxyId());
}

TEST_F(RXInsertionPointPartsTest, TheCaretMeasuresItsPlaceOnItsLineAndPart) {
    caret().setInsertionPoint(0, 7, true, false);
    EXPECT_EQ(caret().caretOffset, 20.0);
    EXPECT_EQ(caret().getHeightToOffset(), 20);
    control.displayScale = 2.0;
    EXPECT_EQ(caret().getCaretOffset(false), 20.0);
    EXPECT_EQ(caret().getCaretOffset(true), 40.0);
    EXPECT_EQ(caret().getHeightToOffset(), 40);
    control.displayScale = 1.0;

    // At a soft break with the bias the caret is at the next line's start.
    caret().setInsertionPoint(0, 5, true, true);
    EXPECT_EQ(caret().caretOffset, 0.0);
    EXPECT_EQ(caret().getHeightToOffset(), 20);
    // The height follows the offset alone: a line's end offset belongs to the next line.
    caret().setInsertionPoint(0, 5, true, false);
    EXPECT_EQ(caret().caretOffset, 50.0);
    EXPECT_EQ(caret().getHeightToOffset(), 20);
    // On the second part, measured from that part's own first line.
    caret().setInsertionPoint(0, 12, true, false);
    EXPECT_EQ(caret().getHeightToOffset(), 10);
}

TEST_F(RXInsertionPointPartsTest, AVanishedPartIsFoundAgainByComposing) {
    caret().setInsertionPoint(0, 12, true, false);
    const qint64 old = caret().currentProxyParagraph;
    paragraph->makeDirty();
    paragraph->composeLines();
    EXPECT_EQ(paragraph->getProxyItemCount(), 0);
    const auto found = caret().getCurrentProxyParagraph();
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found->getProxyId(), old);
    EXPECT_EQ(found->getPage(), 1);
    EXPECT_EQ(found, paragraph->getProxyItem(1));
}

} // namespace
