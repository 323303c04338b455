/*
 * Sends mouse events to a shown, focused control and checks the selection, caret, click count,
 * pointer shape and the events its host receives. The fixture opens the control, installs a
 * forwarding host and replaces some of its handlers with logging ones, so a press travels from the
 * widget to the host and back into the control. Time comes from a fake clock: presses count as one
 * sequence until a test advances it, which is why gestures meant to be separate have an advance
 * between them. Picture tests find their targets by asking the document's hit test.
 */
#include "EditingFixture.h"

#include "core/UnhandledExceptions.h"
#include "richtext/model/RXStyleRun.h"
#include "support/FakeClock.h"
#include "support/richtext/ForwardingHost.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QTest>

#include <optional>

namespace {

// A shown control under the forwarding host, its presses, clicks and links logged, and a
// press that grabs a picture's handle logged as the beginning of a resize. The clock stands
// still, so every press falls inside the click window until a test moves it.
class RichTextMouse : public EditingFixture {
protected:
    void openShown(const QStringList& paragraphs) {
        openWith(paragraphs);
        // The forwarding host has to be installed before the handlers below are set: the MouseDown
        // wrapper copies the one it finds, and a later install could overwrite the logging ones.
        ForwardingHost::install(*control);
        RichText::HostEvents& e = control->events;
        // The capture copies the old handler before the assignment replaces it, so the wrapper
        // calls the forwarding one and not itself. The resize is judged after that call, from the
        // state the press left in the document: a resize picture whose handles are no longer
        // drawn. The forwarded answer is returned unchanged, because it decides whether the
        // control goes on with the gesture.
        e.MouseDown = [this, press = e.MouseDown](qint64 x, qint64 y) {
            const bool taken = press(x, y);
            const std::shared_ptr<RXPicture> picture = doc().getResizePicture();
            if (picture && !picture->getDrawHandles())
                log << QStringLiteral("ResizeBegins");
            return taken;
        };
        e.HyperlinkClick = [this](const QString& link) { log << QStringLiteral("HyperlinkClick ") + link; };
        e.DoubleClick = [this](qint64, qint64) { log << QStringLiteral("DoubleClick"); };
        e.TripleClick = [this](qint64, qint64) { log << QStringLiteral("TripleClick"); };
        e.SingleClick = [this](qint64, qint64) { log << QStringLiteral("SingleClick"); };
        showFocused();
    }

    // The first click is a press and a release, but the double click leaves the button down. A
    // test can therefore go straight on to a drag, and one that wants another press has to release
    // first.
    void doubleClick(const QPoint& point) {
        QTest::mouseClick(control, Qt::LeftButton, {}, point);
        QTest::mouseDClick(control, Qt::LeftButton, {}, point);
    }

    void hover(const QPoint& point) {
        // Built by hand with no button held, so that the control takes it as a plain move and not
        // as part of a drag.
        QMouseEvent move(QEvent::MouseMove, point, control->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(control, &move);
    }

    // The bounds of the picture on the display, from the document's own hit test.
    QRect pictureBounds() {
        // Starts empty and grows by one pixel per hit: hits at (3, 5) and (6, 9) give a rectangle
        // 4 wide and 5 high. It stays empty when no point hits a picture, so callers check for
        // that.
        QRect bounds;
        for (int y = 0; y < control->height(); ++y)
            for (int x = 0; x < control->width(); ++x) {
                // Fresh pointers for each point keep an earlier hit from being counted again.
                std::shared_ptr<RXParagraph> paragraph;
                std::shared_ptr<RXPicture> picture;
                if (doc().isPointInPicture(x, y, control->getYDisplayPosition(), control->getDisplayHeight(), paragraph,
                                           picture) &&
                    picture)
                    bounds |= QRect(x, y, 1, 1);
            }
        return bounds;
    }

    FakeClock clock;
};

struct WordCase {
    const char* name;
    const char* text;
    // An offset into paragraph 0; the click lands inside the character that starts there.
    qint64 clickedOffset;
    const char* selected;
};

class RichTextMouseWords : public RichTextMouse, public ::testing::WithParamInterface<WordCase> {};

TEST_P(RichTextMouseWords, DoubleClickSelectsTheWordUnderThePointer) {
    const WordCase& c = GetParam();
    openShown({QString::fromUtf8(c.text)});
    doubleClick(inside(0, c.clickedOffset));
    EXPECT_EQ(selection().toStdString(), std::string(c.selected));
    EXPECT_EQ(control->getClickCount(), 2);
    // The anchor type is 2 while a drag would extend by words. A double click that selects nothing
    // leaves it at 0, though the click count and the DoubleClick event are the same.
    EXPECT_EQ(control->getAnchorType(), doc().isSelected() ? 2 : 0);
    EXPECT_EQ(count(QStringLiteral("DoubleClick")), 1);
}

// In "one two three" offset 5 is the "w" of "two", which covers 4 to 6, so the selection ends at
// 7, the position after it. The last word of "one two" ends at 8 although the text has seven
// characters: the position past the paragraph's end is included. In "a , b" the comma at 2 has
// blanks on both sides and there is no word to take.
INSTANTIATE_TEST_SUITE_P(
    Words, RichTextMouseWords,
    ::testing::Values(WordCase{"FirstWord", "one two three", 1, "(0, 0)-(0, 3)"},
                      WordCase{"MiddleWord", "one two three", 5, "(0, 4)-(0, 7)"},
                      WordCase{"ApostropheInside", "we don't stop", 5, "(0, 3)-(0, 8)"},
                      WordCase{"LastWordOfTheParagraph", "one two", 5, "(0, 4)-(0, 8)"},
                      WordCase{"BetweenDividersNothing", "a , b", 2, "none"}),
    [](const ::testing::TestParamInfo<WordCase>& param) { return std::string(param.param.name); });

TEST_F(RichTextMouse, ThirdPressSelectsTheParagraphAndAFourthNothingMore) {
    openShown({QStringLiteral("first line"), QStringLiteral("one two three")});
    const QPoint point = inside(1, 5);
    doubleClick(point);
    // Ends the press that the double click left held, so that the next one is a third press.
    QTest::mouseRelease(control, Qt::LeftButton, {}, point);
    QTest::mousePress(control, Qt::LeftButton, {}, point);
    // The text has 13 characters; 14 includes the paragraph's end, as with a last word.
    EXPECT_EQ(selection().toStdString(), "(1, 0)-(1, 14)");
    EXPECT_EQ(control->getAnchorType(), 3);
    EXPECT_EQ(count(QStringLiteral("TripleClick")), 1);
    QTest::mouseRelease(control, Qt::LeftButton, {}, point);
    // The count goes on without a fourth action.
    QTest::mousePress(control, Qt::LeftButton, {}, point);
    EXPECT_EQ(control->getClickCount(), 4);
    EXPECT_EQ(count(QStringLiteral("TripleClick")), 1);
}

TEST_F(RichTextMouse, LatePressStartsANewSequence) {
    openShown({QStringLiteral("one two three")});
    const QPoint point = inside(0, 5);
    QTest::mouseClick(control, Qt::LeftButton, {}, point);
    // The division by 60 turns the control's click time into the clock's unit. Two ticks are added
    // to land clearly past the limit: a time of 30 would give 32 / 60, about 0.53.
    clock.advance(double(control->getTripleClickTime() + 2) / 60.0);
    // Qt calls this a double click, yet the control has to count it as a first press: its own
    // clock decides, not the type of the event.
    QTest::mouseDClick(control, Qt::LeftButton, {}, point);
    QTest::mouseRelease(control, Qt::LeftButton, {}, point);
    EXPECT_EQ(control->getClickCount(), 1);
    EXPECT_EQ(selection().toStdString(), "none");
    EXPECT_EQ(count(QStringLiteral("DoubleClick")), 0);
}

// The words lie at 0-5, 6-10, 11-16 and 17-22. The double-clicked "beta" stays selected
// throughout: moving to 13 takes the end to 16, where "gamma" ends, and moving to 2 takes the
// start to 0 and the end back to 10.
TEST_F(RichTextMouse, DragAfterADoubleClickExtendsByWholeWords) {
    openShown({QStringLiteral("alpha beta gamma delta")});
    const QPoint word = inside(0, 7);
    doubleClick(word);
    ASSERT_EQ(selection().toStdString(), "(0, 6)-(0, 10)");
    QTest::mouseMove(control, inside(0, 13));
    EXPECT_EQ(selection().toStdString(), "(0, 6)-(0, 16)");
    QTest::mouseMove(control, inside(0, 2));
    EXPECT_EQ(selection().toStdString(), "(0, 0)-(0, 10)");
    // Back inside the word: exactly the word.
    QTest::mouseMove(control, inside(0, 8));
    EXPECT_EQ(selection().toStdString(), "(0, 6)-(0, 10)");
    QTest::mouseRelease(control, Qt::LeftButton, {}, inside(0, 8));
    // The release doesn't end this state; the next press does, as the following test checks.
    EXPECT_TRUE(control->isInMouseDrag());
}

TEST_F(RichTextMouse, ANewPressEndsTheWordDragOfThePreviousGesture) {
    openShown({QStringLiteral("alpha beta gamma delta")});
    doubleClick(inside(0, 7));
    QTest::mouseMove(control, inside(0, 13));
    QTest::mouseRelease(control, Qt::LeftButton, {}, inside(0, 13));
    ASSERT_EQ(selection().toStdString(), "(0, 6)-(0, 16)");
    // Later, a plain press outside it and a drag select by characters again.
    clock.advance(10.0);
    QTest::mousePress(control, Qt::LeftButton, {}, pointOf(0, 18));
    EXPECT_EQ(selection().toStdString(), "none");
    // The press has to reset both the drag state and the anchor type. With word anchoring left
    // over, the drag below would select the whole of "delta", 17 to 22, instead of 18 to 20.
    EXPECT_FALSE(control->isInMouseDrag());
    EXPECT_EQ(control->getAnchorType(), 0);
    QTest::mouseMove(control, pointOf(0, 20));
    EXPECT_EQ(selection().toStdString(), "(0, 18)-(0, 20)");
    QTest::mouseRelease(control, Qt::LeftButton, {}, pointOf(0, 20));
    // And a click after that drag places the caret and lets it blink again.
    clock.advance(10.0);
    QTest::mouseClick(control, Qt::LeftButton, {}, pointOf(0, 3));
    EXPECT_FALSE(control->isInMouseDrag());
    EXPECT_EQ(selection().toStdString(), "none");
    EXPECT_EQ(caret().toStdString(), "(0, 3)");
}

TEST_F(RichTextMouse, DragBackToThePressRemovesACharacterSelection) {
    openShown({QStringLiteral("alpha beta")});
    QTest::mousePress(control, Qt::LeftButton, {}, pointOf(0, 2));
    QTest::mouseMove(control, pointOf(0, 5));
    EXPECT_EQ(selection().toStdString(), "(0, 2)-(0, 5)");
    QTest::mouseMove(control, pointOf(0, 2));
    EXPECT_EQ(selection().toStdString(), "none");
    // The stored press point stays where the button went down, however far the pointer moved
    // meanwhile. It is what the drag is measured against.
    EXPECT_EQ(control->getMouseDownX(), pointOf(0, 2).x());
    EXPECT_EQ(control->getMouseDownY(), pointOf(0, 2).y());
}

TEST_F(RichTextMouse, PressOnLinkTextWithNothingSelectedRaisesHyperlinkClick) {
    openShown({QStringLiteral("see here now")});
    control->selectSegment(0, 4, 0, 8);
    control->changeHyperLink(QStringLiteral("https://example.org/a"), false);
    // The selection was needed to apply the link and has to go before the click: a press outside a
    // selection just removes it, and one inside keeps it until the release.
    control->deselectAll();
    log.clear();
    QTest::mouseClick(control, Qt::LeftButton, {}, inside(0, 5));
    EXPECT_EQ(log.filter(QStringLiteral("Hyperlink")), QStringList{QStringLiteral("HyperlinkClick https://example.org/a")});
    // Only the paragraph is checked, since the click lands within a character and the caret may
    // settle on either side of it.
    EXPECT_EQ(caret().left(4), QStringLiteral("(0, "));
    // Plain text raises nothing.
    log.clear();
    // Without this the click would fall inside the click window and count as the second of a
    // double click.
    clock.advance(10.0);
    QTest::mouseClick(control, Qt::LeftButton, {}, inside(0, 1));
    EXPECT_TRUE(log.filter(QStringLiteral("Hyperlink")).isEmpty());
}

TEST_F(RichTextMouse, PressOutsideASelectionRemovesItWithoutAHyperlinkClick) {
    openShown({QStringLiteral("see here now")});
    control->selectSegment(0, 4, 0, 8);
    control->changeHyperLink(QStringLiteral("https://example.org/a"), false);
    // The selection covers "now" while the link is on "here", so the press at 5 is on the link but
    // outside the selection. Removing the selection takes precedence.
    control->selectSegment(0, 9, 0, 12);
    log.clear();
    QTest::mousePress(control, Qt::LeftButton, {}, inside(0, 5));
    EXPECT_EQ(selection().toStdString(), "none");
    EXPECT_TRUE(log.filter(QStringLiteral("Hyperlink")).isEmpty());
}

TEST_F(RichTextMouse, PressInsideASelectionKeepsItUntilTheRelease) {
    openShown({QStringLiteral("alpha beta")});
    control->selectSegment(0, 1, 0, 8);
    // The control can't know yet whether this press begins a drag of the selected text or is a
    // mere click, so the selection may only go at the release.
    QTest::mousePress(control, Qt::LeftButton, {}, inside(0, 3));
    EXPECT_EQ(selection().toStdString(), "(0, 1)-(0, 8)");
    QTest::mouseRelease(control, Qt::LeftButton, {}, inside(0, 3));
    EXPECT_EQ(selection().toStdString(), "none");
    EXPECT_EQ(count(QStringLiteral("SingleClick")), 1);
}

struct ShiftCase {
    const char* name;
    qint64 selectedFrom; // -1: nothing selected
    qint64 selectedTo;
    // Where the caret is put before any selection is made; with nothing selected it is the fixed
    // end of the extension.
    qint64 caretAt;
    qint64 pressedAt;
    const char* selected;
};

class RichTextMouseShift : public RichTextMouse, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(RichTextMouseShift, ShiftPressExtendsTheSelection) {
    const ShiftCase& c = GetParam();
    openShown({QStringLiteral("alpha beta gamma")});
    // The caret goes first, because placing it afterwards could undo the selection.
    control->setInsertionPoint(qint64(0), c.caretAt, false);
    if (c.selectedFrom >= 0)
        control->selectSegment(0, c.selectedFrom, 0, c.selectedTo);
    QTest::mouseClick(control, Qt::LeftButton, Qt::ShiftModifier, pointOf(0, c.pressedAt));
    EXPECT_EQ(selection().toStdString(), std::string(c.selected));
}

// The side of the press decides which end moves. Before 6-10, a press at 2 moves the start and
// gives 2-10. Inside 6-12, a press at 8 moves the end and gives 6-8, although the start is nearer.
// With no selection the two positions are put in order: caret 10 and press 3 give 3-10.
INSTANTIATE_TEST_SUITE_P(
    Shift, RichTextMouseShift,
    ::testing::Values(ShiftCase{"BeforeASelectionMovesItsStart", 6, 10, 10, 2, "(0, 2)-(0, 10)"},
                      ShiftCase{"InsideASelectionMovesItsEnd", 6, 12, 12, 8, "(0, 6)-(0, 8)"},
                      ShiftCase{"AfterASelectionMovesItsEnd", 6, 10, 10, 14, "(0, 6)-(0, 14)"},
                      ShiftCase{"BeforeTheCaretSelectsToIt", -1, -1, 10, 3, "(0, 3)-(0, 10)"},
                      ShiftCase{"AfterTheCaretSelectsFromIt", -1, -1, 4, 12, "(0, 4)-(0, 12)"}),
    [](const ::testing::TestParamInfo<ShiftCase>& param) { return std::string(param.param.name); });

TEST_F(RichTextMouse, PointerFollowsWhatLiesUnderIt) {
    // The bars have to exist before opening, so that their strips are there for the pointer to
    // cross.
    giveScrollbars();
    openShown({QStringLiteral("see here now")});
    control->selectSegment(0, 4, 0, 8);
    control->changeHyperLink(QStringLiteral("https://example.org/a"), false);
    control->deselectAll();
    hover(inside(0, 1));
    EXPECT_EQ(control->MouseCursor(), std::optional(Qt::IBeamCursor));
    EXPECT_EQ(control->cursor().shape(), Qt::IBeamCursor);
    hover(inside(0, 5));
    EXPECT_EQ(control->MouseCursor(), std::optional(Qt::PointingHandCursor));
    EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor);
    // The strips of the bars: the right one and the bottom one.
    hover(QPoint(control->width() - 3, control->height() / 2));
    // No value means the control asks for no particular shape, and the widget then shows the
    // arrow.
    EXPECT_EQ(control->MouseCursor(), std::nullopt);
    EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor);
    // Back over the text first, so that the missing value after the next hover is a change and not
    // left over from the right bar.
    hover(inside(0, 1));
    ASSERT_EQ(control->MouseCursor(), std::optional(Qt::IBeamCursor));
    hover(QPoint(control->width() / 2, control->height() - 3));
    EXPECT_EQ(control->MouseCursor(), std::nullopt);
    // Read-only changes nothing; without the focus nothing changes at all.
    control->setReadOnly(true);
    hover(inside(0, 1));
    EXPECT_EQ(control->MouseCursor(), std::optional(Qt::IBeamCursor));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(control, &out);
    ASSERT_FALSE(control->getFocusState());
    // This point gave the pointing hand earlier; without the focus it gives no shape.
    hover(inside(0, 5));
    EXPECT_EQ(control->MouseCursor(), std::nullopt);
}

TEST_F(RichTextMouse, PressOnTheCornerHandleOfAPictureBeginsAResize) {
    // Pictures are not allowed by default.
    control->setAllowPictures(true);
    openShown({QStringLiteral("ab")});
    control->setInsertionPoint(qint64(0), qint64(1), false);
    control->insertPicture(filledPicture(40, 30, qRgb(0, 0, 255)));
    const QRect bounds = pictureBounds();
    ASSERT_FALSE(bounds.isEmpty());
    // A click on the picture makes it the one being resized.
    QTest::mouseClick(control, Qt::LeftButton, {}, bounds.center());
    ASSERT_TRUE(doc().isInResizeMode());
    // Off its handles a press is an ordinary press.
    clock.advance(10.0);
    QTest::mousePress(control, Qt::LeftButton, {}, bounds.center());
    EXPECT_EQ(count(QStringLiteral("ResizeBegins")), 0);
    QTest::mouseRelease(control, Qt::LeftButton, {}, bounds.center());
    clock.advance(10.0);
    // QRect::bottomRight() is the last pixel inside the rectangle, and two pixels back from it
    // lies within the corner handle. Bounds of 40 by 30 at (10, 10) end at (49, 39) and give (47,
    // 37).
    const QPoint corner = bounds.bottomRight() - QPoint(2, 2);
    QTest::mousePress(control, Qt::LeftButton, {}, corner);
    EXPECT_EQ(count(QStringLiteral("ResizeBegins")), 1);
    // Handle 8 is the corner, the one with the diagonal pointer; the next test lists the pointers
    // of the others.
    EXPECT_EQ(doc().getResizeHandle(), 8);
    EXPECT_EQ(control->MouseCursor(), std::optional(Qt::SizeFDiagCursor));
    EXPECT_EQ(control->cursor().shape(), Qt::SizeFDiagCursor);
    savePicture(*control->getDisplayPicture());
    QTest::mouseRelease(control, Qt::LeftButton, {}, corner);
    // With no button held the pointer over a picture in resize mode is the default.
    hover(bounds.center());
    EXPECT_EQ(control->MouseCursor(), std::nullopt);
}

TEST_F(RichTextMouse, HandleCursorsAndResizeWithoutAPicture) {
    control->setAllowPictures(true);
    openShown({QStringLiteral("ab")});
    // With no picture being resized the call still returns true and must not enter resize mode.
    EXPECT_TRUE(control->handlePictureResize(5, 5));
    EXPECT_FALSE(doc().isInResizeMode());
    control->setInsertionPoint(qint64(0), qint64(1), false);
    control->insertPicture(filledPicture(40, 30, qRgb(0, 0, 255)));
    // Sets the picture directly instead of clicking on it, so the loop tests the pointer shapes
    // without depending on hit testing.
    doc().setResizePicture(picturesOf(0).at(0), doc().getParagraph(0));
    // The shapes are held as optionals to compare directly with MouseCursor(), which can also be
    // without a value.
    for (const auto& [handle, shape] : std::vector<std::pair<qint64, std::optional<Qt::CursorShape>>>{
             {5, Qt::SizeHorCursor}, {0, Qt::SizeHorCursor}, {7, Qt::SizeVerCursor}, {6, Qt::SizeVerCursor},
             {8, Qt::SizeFDiagCursor}}) {
        control->setHandleCursor(handle);
        EXPECT_EQ(control->MouseCursor(), shape) << handle;
    }
}

TEST_F(RichTextMouse, MouseEventsWithoutTextOrHostChangeNothing) {
    openShown({});
    // Presses, drags and releases past the document's ends and outside any text.
    for (const QPoint& point : {QPoint(1, 1), QPoint(control->width() - 2, control->height() - 2), QPoint(150, 190)}) {
        QTest::mousePress(control, Qt::LeftButton, {}, point);
        QTest::mouseMove(control, point + QPoint(-1, -1));
        QTest::mouseRelease(control, Qt::LeftButton, {}, point);
        clock.advance(10.0);
    }
    EXPECT_EQ(texts(), QStringList{QString()});
    // Empties every handler, so the control has to check each one before it calls it.
    control->events = {};
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(control, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(10, 10));
    // With the forwarding host the same two presses count 2. Without a MouseDown handler the
    // double click doesn't carry the count on.
    EXPECT_EQ(control->getClickCount(), 1);
}

TEST_F(RichTextMouse, HostEventsSeeEveryPressAndOnlyTakenGestures) {
    openShown({QStringLiteral("abc")});
    QStringList seen;
    bool take = false;
    control->events.MouseDown = [&](qint64, qint64) {
        seen << QStringLiteral("down");
        // Read through a reference, so setting the variable later changes the answer without
        // installing a new handler.
        return take;
    };
    control->events.MouseDrag = [&](qint64, qint64) { seen << QStringLiteral("drag"); };
    control->events.MouseUp = [&](qint64, qint64) { seen << QStringLiteral("up"); };
    control->events.MouseMove = [&](qint64, qint64) { seen << QStringLiteral("move"); };
    control->events.MouseWheel = [&](qint64, qint64, qint64 dx, qint64 dy) {
        seen << QStringLiteral("wheel %1 %2").arg(dx).arg(dy);
        return true;
    };
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(control, QPoint(12, 10));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(12, 10));
    take = true;
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(control, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(control, QPoint(14, 10));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(14, 10));
    hover(QPoint(20, 20));
    // Wheel angles come in steps of 120 per notch, so -240 is two notches; the handler receives
    // them as 2, with the sign turned round.
    QWheelEvent wheel(QPointF(20, 20), control->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(control, &wheel);
    // The first "down" is refused, so its move and release are not reported. After that the click
    // gives "down", "up", and the double click gives "down", then "drag" and "up". The move with
    // no button held is "move", not "drag".
    EXPECT_EQ(seen, (QStringList{"down", "down", "up", "down", "drag", "up", "move", "wheel 0 2"}));
    // What a handler throws stays at the entry point.
    int handled = 0;
    UnhandledExceptions::setHandler([&](const std::exception*) { ++handled; });
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which doesn't fit a handler that must return bool.
    control->events.MouseDown = [](qint64, qint64) -> bool { throw std::runtime_error("host fault"); };
    EXPECT_NO_THROW(QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 10)));
    // Removed while the counter it refers to still exists.
    UnhandledExceptions::setHandler({});
    EXPECT_EQ(handled, 1);
}

} // namespace
