/*
 * Drives a rich text control with simulated Qt key, mouse and wheel events, then checks the
 * document's text, the caret, the selection, the scrollbar and the drawn picture. The tests open a
 * list of paragraphs through the fixture, place the caret or select, send events to the widget,
 * and read the outcome back as text or positions. Scrollbars, picture permission and edit view are
 * set before the document is opened, read-only mode after it. Positions are pairs of paragraph and
 * offset, both counted from zero. Cases that differ in data alone are parameterised, with one
 * struct per suite holding the input and the expected result.
 */
#include "ForwardedControlFixture.h"

#include "richtext/control/RXCScrollbar.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXStyleRun.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWheelEvent>

#include <ostream>
#include <vector>

namespace {

TEST_F(ForwardedControl, TypedKeysEditTheDocument) {
    openForwarded({});
    QTest::keyClicks(control, QStringLiteral("hello wrld"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("hello wrld")});
    // The text has 10 characters, so three steps left put the caret at offset 7, between "hello w"
    // and "rld", where the missing o belongs.
    for (int i = 0; i < 3; ++i)
        click(Qt::Key_Left);
    click(Qt::Key_O);
    click(Qt::Key_End);
    // End comes first so that Return opens an empty second paragraph instead of splitting "world".
    click(Qt::Key_Return);
    QTest::keyClicks(control, QStringLiteral("ab\tc"));
    click(Qt::Key_Backspace);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("hello world"), QStringLiteral("ab\t")}));
    // Keys that are no text type nothing: a function key, Escape, a Control chord.
    click(Qt::Key_F5);
    click(Qt::Key_Escape);
    click(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("hello world"), QStringLiteral("ab\t")}));
    // The tab counts as one character, so a, b and the tab leave the caret at offset 3.
    EXPECT_EQ(caret().toStdString(), "(1, 3)");
}

// The characters of the document's bold runs, in order.
QString boldText(RXDocument& document) {
    // Items that are not style runs fail the cast and are skipped. The pieces are joined with
    // nothing between them, so bold text split over several runs or paragraphs compares equal to
    // the same text in one run.
    QString bold;
    for (qint64 p = 0; p < document.getParagraphCount(); ++p) {
        const auto paragraph = document.getParagraph(p);
        for (qint64 i = 0; i < paragraph->getItemCount(); ++i)
            if (const auto run = std::dynamic_pointer_cast<RXStyleRun>(paragraph->getItem(i));
                run && run->bold)
                bold += run->getText(false);
    }
    return bold;
}

// The offset is a place in the first paragraph, and typed is the whole text expected once "bold"
// has been typed there. An empty paragraph list stands for a document opened without text.
struct BindingCase {
    const char* name;
    QStringList paragraphs;
    qint64 offset;
    QString typed;
};

class ForwardedTypingInTheBinding : public ForwardedControl,
                                    public ::testing::WithParamInterface<BindingCase> {};

TEST_P(ForwardedTypingInTheBinding, BoldChosenWithNothingSelectedIsWhatIsTypedNext) {
    const BindingCase& c = GetParam();
    openForwarded(c.paragraphs);
    putCaret(0, c.offset);
    control->changeBoldStyle();
    // Nothing is typed yet, so this reads the look waiting for the next character. If it is not
    // bold the rest of the test has no meaning, hence the assertion that stops.
    ASSERT_TRUE(control->selectionBold(false));
    QTest::keyClicks(control, QStringLiteral("bold"));
    EXPECT_EQ(texts(), QStringList{c.typed});
    EXPECT_EQ(boldText(doc()).toStdString(), "bold");
    EXPECT_TRUE(control->selectionBold(false));
    // Chosen again it is undone for what follows.
    control->changeBoldStyle();
    // The X goes in right behind the bold word. Had the bold look lasted, the bold text would read
    // "boldX".
    QTest::keyClicks(control, QStringLiteral("X"));
    EXPECT_EQ(boldText(doc()).toStdString(), "bold");
}

// In BetweenWords offset 6 lies between the two spaces of "plain  text", so the typed word gets a
// space on either side. The lambda makes the name part of the test's name, so names must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Places, ForwardedTypingInTheBinding,
    ::testing::Values(
        BindingCase{"EmptyDocument", {}, 0, QStringLiteral("bold")},
        BindingCase{"AtTheEnd", {QStringLiteral("plain ")}, 6, QStringLiteral("plain bold")},
        BindingCase{"AtTheStart", {QStringLiteral(" plain")}, 0, QStringLiteral("bold plain")},
        BindingCase{"BetweenWords", {QStringLiteral("plain  text")}, 6, QStringLiteral("plain bold text")}),
    [](const ::testing::TestParamInfo<BindingCase>& given) { return std::string(given.param.name); });

// Typing over a selection keeps the look of its first character, whatever lies before it.
struct OverSelectionCase {
    const char* name;
    QString text;
    // The characters made bold before the selection is made.
    qint64 boldFrom;
    // The end is exclusive: 6 to 11 covers "quick" in "Hello quick". A range whose ends are equal
    // makes nothing bold.
    qint64 boldTo;
    qint64 selectFrom;
    qint64 selectTo;
    QString typed;
    // The bold characters expected in the whole document afterwards, including those outside the
    // replaced selection.
    const char* bold;
    // GoogleTest finds this by argument lookup and prints the case's name in place of a dump of
    // its bytes.
    friend void PrintTo(const OverSelectionCase& c, std::ostream* os) { *os << c.name; }
};

class ForwardedTypingOverASelection : public ForwardedControl,
                                      public ::testing::WithParamInterface<OverSelectionCase> {};

TEST_P(ForwardedTypingOverASelection, KeepsTheLookItReplaces) {
    const OverSelectionCase& c = GetParam();
    openForwarded({c.text});
    if (c.boldFrom < c.boldTo) {
        control->selectSegment(0, c.boldFrom, 0, c.boldTo);
        control->changeBoldStyle();
    }
    control->selectSegment(0, c.selectFrom, 0, c.selectTo);
    // The n replaces the selection, while the e and the w are typed with nothing selected any
    // more, so the look has to outlast the first key.
    QTest::keyClicks(control, QStringLiteral("new"));
    EXPECT_EQ(texts(), QStringList{c.typed});
    EXPECT_EQ(boldText(doc()).toStdString(), c.bold);
}

// BoldThenPlain makes "quick" bold and selects all nine characters; the first one is bold, so
// "new" is bold throughout. PlainWordAfterBold selects "fox" behind the bold word, and the new
// word must not take over the look of its neighbour.
INSTANTIATE_TEST_SUITE_P(
    Looks, ForwardedTypingOverASelection,
    ::testing::Values(
        OverSelectionCase{"PlainWord", QStringLiteral("plain text"), 0, 0, 0, 5, QStringLiteral("new text"), ""},
        OverSelectionCase{"BoldWordAfterPlain", QStringLiteral("Hello quick"), 6, 11, 6, 11,
                          QStringLiteral("Hello new"), "new"},
        OverSelectionCase{"BoldWordBetweenPlain", QStringLiteral("a quick fox"), 2, 7, 2, 7,
                          QStringLiteral("a new fox"), "new"},
        OverSelectionCase{"BoldFirstWord", QStringLiteral("quick fox"), 0, 5, 0, 5, QStringLiteral("new fox"),
                          "new"},
        OverSelectionCase{"PlainWordAfterBold", QStringLiteral("quick fox"), 0, 5, 6, 9,
                          QStringLiteral("quick new"), "quick"},
        OverSelectionCase{"BoldThenPlain", QStringLiteral("quick fox"), 0, 5, 0, 9, QStringLiteral("new"), "new"}),
    [](const ::testing::TestParamInfo<OverSelectionCase>& given) { return std::string(given.param.name); });

TEST_F(ForwardedControl, TypingAndDeletingBringTheCaretIntoView) {
    giveScrollbars();
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("line %1").arg(i);
    openForwarded(many);
    RXCScrollbar* bar = control->getVScrollbar();
    ASSERT_NE(bar, nullptr);
    // Without room to scroll the bar would stay at 0 whatever the keys did, and the checks below
    // would say nothing about following the caret.
    ASSERT_GT(bar->maximum(), 200);
    const struct {
        Qt::Key key;
        const char* name;
    } keys[] = {{Qt::Key_X, "a letter"},
                {Qt::Key_Return, "Return"},
                {Qt::Key_Backspace, "Backspace"},
                {Qt::Key_Delete, "Delete"}};
    for (const auto& k : keys) {
        putCaret(doc().getParagraphCount() - 1, 3);
        bar->setValue(0);
        click(k.key);
        SCOPED_TRACE(k.name);
        EXPECT_GT(bar->value(), 0);
        // Some point of the control shows the caret's position.
        const RXInsertionOffset now = doc().getInsertionOffset();
        pointOf(now.paragraph, now.offset);
    }
    // While the host holds the updates back nothing is laid out, and the view stays.
    putCaret(doc().getParagraphCount() - 1, 3);
    bar->setValue(0);
    control->setInhibitUpdates(true);
    click(Qt::Key_Return);
    click(Qt::Key_X);
    EXPECT_EQ(bar->value(), 0);
    // Lifted before the next part, which expects a key to move the view.
    control->setInhibitUpdates(false);
    // Page Up moves the view and leaves the caret: the view stays where the key put it.
    putCaret(doc().getParagraphCount() - 1, 3);
    // Starting from the maximum, a lower value afterwards can only mean that the view moved up and
    // was not pulled back to the caret at the end.
    bar->setValue(bar->maximum());
    click(Qt::Key_PageUp);
    EXPECT_LT(bar->value(), bar->maximum());
}

TEST_F(ForwardedControl, KeysOnAReadOnlyControlChangeNothing) {
    openForwarded({QStringLiteral("fixed")});
    control->setReadOnly(true);
    // At the end of the word Backspace would have a character to remove, so unchanged text shows
    // that the key was refused.
    putCaret(0, 5);
    QTest::keyClicks(control, QStringLiteral("more"));
    click(Qt::Key_Backspace);
    click(Qt::Key_Return);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("fixed")});
}

TEST_F(ForwardedControl, TheReleaseOfAMultiClickKeepsWhatItSelected) {
    openForwarded({QStringLiteral("first line"), QStringLiteral("one two three")});
    // Offset 5 is inside "two", which spans 4 to 7 in the second paragraph.
    const QPoint word = inside(1, 5);
    doubleClick(word);
    EXPECT_EQ(selection().toStdString(), "(1, 4)-(1, 7)");
    EXPECT_EQ(count(QStringLiteral("DoubleClick")), 1);
    // The third press of the sequence and its release: the paragraph stays selected.
    QTest::mouseClick(control, Qt::LeftButton, {}, word);
    // The text has 13 characters; the selection's end at 14 takes in the paragraph's end as well.
    EXPECT_EQ(selection().toStdString(), "(1, 0)-(1, 14)");
    // A single click later, inside what is selected, places the caret and deselects.
    clock.advance(10.0);
    QTest::mouseClick(control, Qt::LeftButton, {}, pointOf(1, 2));
    EXPECT_EQ(selection().toStdString(), "none");
    EXPECT_EQ(caret().toStdString(), "(1, 2)");
    EXPECT_EQ(count(QStringLiteral("SingleClick")), 2);
}

TEST_F(ForwardedControl, ASmallMoveAfterAPressInsideTheSelectionKeepsIt) {
    openForwarded({QStringLiteral("alpha beta gamma")});
    control->selectSegment(0, 6, 0, 10);
    // Offset 7 is within the selected 6 to 10. A press there may be the start of dragging the
    // text, so it must not deselect yet.
    const QPoint point = inside(0, 7);
    QTest::mousePress(control, Qt::LeftButton, {}, point);
    // Short of the start-drag distance: neither a drag of the selection nor a new one.
    QTest::mouseMove(control, point + QPoint(1, 0));
    EXPECT_EQ(selection().toStdString(), "(0, 6)-(0, 10)");
    QTest::mouseRelease(control, Qt::LeftButton, {}, point + QPoint(1, 0));
    // No drag came of the press, so the release makes it an ordinary click, which drops the
    // selection.
    EXPECT_EQ(selection().toStdString(), "none");
}

TEST_F(ForwardedControl, ADragOutsideTheSelectionSelectsByCharacters) {
    openForwarded({QStringLiteral("alpha beta gamma")});
    // Both ends fall inside words, offset 2 in "alpha" and 8 in "beta". A selection by whole words
    // would give 0 to 10 instead.
    QTest::mousePress(control, Qt::LeftButton, {}, pointOf(0, 2));
    QTest::mouseMove(control, pointOf(0, 8));
    QTest::mouseRelease(control, Qt::LeftButton, {}, pointOf(0, 8));
    EXPECT_EQ(selection().toStdString(), "(0, 2)-(0, 8)");
    // With Shift a later press extends it.
    clock.advance(10.0);
    // The start at offset 2 stays fixed and the end moves from 8 to 12.
    QTest::mouseClick(control, Qt::LeftButton, Qt::ShiftModifier, pointOf(0, 12));
    EXPECT_EQ(selection().toStdString(), "(0, 2)-(0, 12)");
}

TEST_F(ForwardedControl, ARightPressKeepsTheCaretAndTheSelectionForTheMenu) {
    openForwarded({QStringLiteral("alpha beta gamma")});
    control->selectSegment(0, 6, 0, 10);
    // Offset 13 is in "gamma", outside the selection, where a left click would have deselected.
    QTest::mouseClick(control, Qt::RightButton, {}, inside(0, 13));
    EXPECT_EQ(selection().toStdString(), "(0, 6)-(0, 10)");
    control->deselectAll();
    putCaret(0, 2);
    QTest::mouseClick(control, Qt::RightButton, {}, inside(0, 13));
    EXPECT_EQ(caret().toStdString(), "(0, 2)");
    EXPECT_EQ(count(QStringLiteral("SingleClick")), 0);
    // The left button still places the caret.
    QTest::mouseClick(control, Qt::LeftButton, {}, pointOf(0, 13));
    EXPECT_EQ(caret().toStdString(), "(0, 13)");
}

TEST_F(ForwardedControl, ACornerHandleDragResizesThePicture) {
    control->setAllowPictures(true);
    openForwarded({QStringLiteral("ab")});
    putCaret(0, 1);
    control->insertPicture(filledPicture(40, 30, qRgb(0, 0, 255)));
    const std::shared_ptr<RXPicture> picture = picturesOf(0).at(0);
    // Makes this the picture being resized; the update afterwards lays out and draws the control
    // anew before the pixels are probed.
    doc().setResizePicture(picture, doc().getParagraph(0));
    control->update(true, true);
    QRect bounds;
    // Asks the document about every pixel of the control and unites those that hit the picture, so
    // the test needs no knowledge of margins or line layout.
    for (int y = 0; y < control->height(); ++y)
        for (int x = 0; x < control->width(); ++x) {
            // Declared inside the loop so that no answer is carried over from the pixel before.
            std::shared_ptr<RXParagraph> paragraph;
            std::shared_ptr<RXPicture> under;
            if (doc().isPointInPicture(x, y, control->getYDisplayPosition(), control->getDisplayHeight(), paragraph,
                                       under) &&
                under == picture)
                bounds |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(bounds.isEmpty());
    // QRect's bottomRight is the last pixel inside the rectangle; one further in stays clear of
    // the edge.
    const QPoint corner = bounds.bottomRight() - QPoint(1, 1);
    QTest::mousePress(control, Qt::LeftButton, {}, corner);
    // The press must have caught the handle at this corner, or the moves below would not resize at
    // all.
    ASSERT_EQ(doc().getResizeHandle(), 8);
    QTest::mouseMove(control, corner + QPoint(10, 5));
    QTest::mouseMove(control, corner + QPoint(20, 10));
    QTest::mouseRelease(control, Qt::LeftButton, {}, corner + QPoint(20, 10));
    qint64 width = 0;
    qint64 height = 0;
    picture->getCurrentSize(width, height);
    // Growth is what is checked, not an exact size for the drag of 20 by 10 pixels.
    EXPECT_GT(width, 40);
    EXPECT_GT(height, 30);
    EXPECT_EQ(texts().size(), 1);
    savePicture(*control->getDisplayPicture());
}

TEST_F(ForwardedControl, TheWheelScrollsThreeLinesANotch) {
    giveScrollbars();
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("line %1").arg(i);
    openForwarded(many);
    RXCScrollbar* bar = control->getVScrollbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(0);
    // Qt counts 120 to a wheel notch, so -240 is two notches downwards. The pixel delta is left
    // empty, which leaves the angle as the sole measure.
    QWheelEvent wheel(QPointF(20, 20), control->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(control, &wheel);
    // With Qt's usual three lines a notch this is 2 * 3 * 16 = 96, well below the maximum asserted
    // above, so the end of the range cannot cut it short.
    EXPECT_EQ(bar->value(), 2 * QApplication::wheelScrollLines() * 16);
}

} // namespace

namespace {

// The area of each paint the control receives.
class PaintedAreas : public QObject {
public:
    explicit PaintedAreas(QWidget* watched) { watched->installEventFilter(this); }
    std::vector<QRect> areas;

protected:
    // Records and passes the event on: the base class returns false, so the widget still receives
    // its paint. The rectangle encloses the whole area to be painted, even if that consists of
    // separate parts.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            areas.push_back(static_cast<QPaintEvent*>(e)->rect());
        return QObject::eventFilter(watched, e);
    }
};

// Keys typed at a place in edit view: after each one the display shows what a whole drawing
// shows, and when only the caret's paragraph changed, only its rows are painted again.
struct RepaintCase {
    const char* name;
    qint64 paragraph;
    qint64 offset;
    // Typed first, before the keys; either may be empty.
    QString typed;
    std::vector<Qt::Key> keys;
    // Applies to one last letter typed after all the keys, not to the keys themselves. That is why
    // a case with Return, which changes more than one paragraph, can still set it.
    bool partOnly;
    friend void PrintTo(const RepaintCase& c, std::ostream* os) { *os << c.name; }
};

class ForwardedRepaint : public ForwardedControl, public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(ForwardedRepaint, ShowsWhatAWholeDrawingShows) {
    const RepaintCase& c = GetParam();
    giveScrollbars();
    control->setMode(RichText::EditView);
    QStringList paragraphs;
    // Paragraphs 2, 7, 12 and so on up to 37 are long enough to wrap; the others are short lines.
    for (int i = 0; i < 40; ++i)
        paragraphs << (i % 5 == 2 ? QStringLiteral("a longer paragraph %1 whose words wrap over the lines of the "
                                                   "control more than once")
                                        .arg(i)
                                  : QStringLiteral("line %1").arg(i));
    openForwarded(paragraphs);
    // A host drawing on the display of its own would have every row drawn again.
    control->events.PreDisplayDraw = nullptr;
    putCaret(c.paragraph, c.offset);
    control->scrollToCaret();
    control->update(true, true);
    // Pending paints are delivered before the recorder is installed, so the first full drawing is
    // not among the recorded areas.
    QApplication::processEvents();
    PaintedAreas painted(control);
    const auto sameAsAWholeDrawing = [&](const char* after) {
        QApplication::processEvents();
        // A deep copy is needed because the drawing below goes to the display picture itself. The
        // background is invalidated first so that the drawing covers everything instead of reusing
        // what is there. Every further key therefore starts from a complete picture, and a
        // difference belongs to the key just sent.
        const QImage shown = control->getDisplayPicture()->copy();
        control->invalidateBackground();
        control->draw();
        EXPECT_TRUE(shown == *control->getDisplayPicture()) << "after " << after;
    };
    for (const QChar character : c.typed) {
        QTest::keyClick(control, character.toLatin1());
        sameAsAWholeDrawing("a letter");
    }
    for (const Qt::Key key : c.keys) {
        click(key);
        sameAsAWholeDrawing("a key");
    }
    // The caret's paragraph is on the display.
    const RXInsertionOffset now = doc().getInsertionOffset();
    pointOf(now.paragraph, now.offset);
    // Forgets the paints of the earlier keys and full drawings, so that the first area recorded
    // from here on belongs to the z.
    painted.areas.clear();
    QTest::keyClick(control, 'z');
    QApplication::processEvents();
    sameAsAWholeDrawing("the last letter");
    ASSERT_FALSE(painted.areas.empty());
    if (c.partOnly) {
        // The front area is the one to measure, since the full drawing made for the comparison may
        // add larger ones behind it.
        EXPECT_LT(painted.areas.front().height(), control->height() / 2);
    }
    // The page holds each paragraph's part, in order.
    const auto page = doc().getPage(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getParagraphCount(), doc().getParagraphCount());
    // Comparing the parent pointers shows that no part is missing, doubled or out of order after
    // paragraphs were split and joined.
    for (qint64 i = 0; i < page->getParagraphCount(); ++i)
        EXPECT_EQ(page->getParagraph(i)->getParent(), doc().getParagraph(i).get()) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ForwardedRepaint,
    ::testing::Values(
        RepaintCase{"LettersInALine", 10, 4, QStringLiteral("xy"), {}, true},
        RepaintCase{"LettersThatWrap", 12, 10, QStringLiteral("many more words typed in here"), {}, true},
        RepaintCase{"LettersAtTheEnd", 39, 7, QStringLiteral("ab c"), {}, true},
        RepaintCase{"LettersAtTheStart", 0, 0, QStringLiteral("xy "), {}, true},
        RepaintCase{"Backspaces", 12, 10, {}, {Qt::Key_Backspace, Qt::Key_Backspace}, true},
        RepaintCase{"ReturnAndBackspace", 10, 3, {}, {Qt::Key_Return, Qt::Key_Backspace}, true},
        RepaintCase{"AnArrowBetweenLetters", 10, 3, QStringLiteral("x"), {Qt::Key_Down}, false}),
    [](const ::testing::TestParamInfo<RepaintCase>& given) { return std::string(given.param.name); });

} // namespace
