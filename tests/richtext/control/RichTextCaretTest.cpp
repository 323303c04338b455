/*
 * Checks the blinking caret, the focus, the edit menu items and the hiding pointer of a rich text
 * control. The focus handlers and the timers' Action are mostly called directly, so ticks come at
 * chosen moments without waiting. Gaining the focus starts a caret timer and an update timer; a
 * caret tick only asks for a redraw, which the next update tick carries out, and losing the focus
 * stops both. The control has to be opened before it is given the focus, because the timers do not
 * exist earlier.
 */
#include "ControlFixture.h"

#include "richtext/model/RXCustom.h"
#include "richtext/model/RXInsertionPoint.h"
#include "support/richtext/RecordingEditMenu.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>

namespace {

class RichTextCaret : public ControlFixture {
protected:
    // Reads the state held by the document's insertion point, so no pixels need to be compared.
    bool caretShown() { return doc().getInsertionPoint().getCaretState(); }
};

TEST_F(RichTextCaret, TimersHaveNeitherIntervalNorRunningStateBeforeStart) {
    open();
    RXInsertionPointTimer& caret = *control->getInsertionPointTimer();
    RXUpdateTimer& updates = *control->getUpdateTimer();
    EXPECT_FALSE(caret.isActive());
    EXPECT_FALSE(updates.isActive());
    control->callGotFocus();
    EXPECT_TRUE(caret.isActive());
    EXPECT_EQ(caret.interval(), 333);
    EXPECT_TRUE(updates.isActive());
    // At 333 against 55 about six update ticks fall into one caret period, so a blink is drawn
    // soon after it is asked for.
    EXPECT_EQ(updates.interval(), 55);
    control->callLostFocus();
    EXPECT_FALSE(caret.isActive());
    EXPECT_FALSE(updates.isActive());
}

TEST_F(RichTextCaret, StaysForTwoPeriodsThenBlinks) {
    open();
    control->callGotFocus();
    // The list starts with the state before any tick, which is why four ticks give five entries.
    // The first tick shows the caret again, and only from the second on does it alternate.
    QList<bool> shown{caretShown()};
    RXInsertionPointTimer& timer = *control->getInsertionPointTimer();
    for (int tick = 0; tick < 4; ++tick) {
        timer.Action();
        shown << caretShown();
    }
    EXPECT_EQ(shown, (QList<bool>{true, true, false, true, false}));
    control->callLostFocus();
    EXPECT_FALSE(caretShown());
}

TEST_F(RichTextCaret, KeepsItsStateWithASelectionWhileThePhaseRunsOn) {
    open();
    doc().insertString(QStringLiteral("hello"), nullptr);
    control->update(true, true);
    control->callGotFocus();
    doc().selectAll();
    // Read after selectAll, so the comparison covers only what the ticks do while a selection
    // exists.
    const bool before = caretShown();
    RXInsertionPointTimer& timer = *control->getInsertionPointTimer();
    timer.Action();
    timer.Action();
    timer.Action();
    EXPECT_EQ(caretShown(), before);
    doc().deselectAll();
    // Three ticks from the start: True, False, True handed; the fourth hands False.
    timer.Action();
    EXPECT_FALSE(caretShown());
}

TEST_F(RichTextCaret, DoesNothingWithoutTheFocus) {
    open();
    // Asks for a visible caret, which is refused because the control never got the focus.
    control->blinkCaret(true);
    EXPECT_FALSE(caretShown());
}

TEST_F(RichTextCaret, BlinkRequestsADeferredUpdateServedAtTheTick) {
    open();
    control->callGotFocus();
    // Recording starts after the focus call, so the redraws made by gaining the focus are not
    // counted below.
    recordEvents();
    control->getInsertionPointTimer()->Action();
    EXPECT_EQ(displayDraws, 0);
    control->getUpdateTimer()->Action();
    EXPECT_EQ(displayDraws, 1);
}

TEST_F(RichTextCaret, FocusRaisesItsEventsAndUpdates) {
    open();
    recordEvents();
    control->callGotFocus();
    EXPECT_TRUE(control->getFocusState());
    EXPECT_EQ(log, QStringList{QStringLiteral("GotFocus")});
    // The update timer's start, then the last step's redraw.
    EXPECT_EQ(displayDraws, 2);
    control->callLostFocus();
    EXPECT_FALSE(control->getFocusState());
    EXPECT_EQ(log, (QStringList{QStringLiteral("GotFocus"), QStringLiteral("LostFocus")}));
    EXPECT_EQ(control->MouseCursor(), std::nullopt);
}

TEST_F(RichTextCaret, FocusEventsOfTheWidgetReachTheControl) {
    recordEvents();
    window->show();
    window->activateWindow();
    control->setFocus();
    // Focus changes of a real window arrive through the event loop, so it has to run before the
    // state is read.
    QApplication::processEvents();
    if (!control->hasFocus())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    EXPECT_TRUE(control->getFocusState());
    control->clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(control->getFocusState());
    // Filtered because showing the window may log other events as well.
    EXPECT_EQ(log.filter(QStringLiteral("Focus")), (QStringList{QStringLiteral("GotFocus"), QStringLiteral("LostFocus")}));
}

TEST_F(RichTextCaret, FocusBeforeOpeningIsCaughtAtTheEntryPoint) {
    // No timers yet: the failure stays inside the focus handler.
    QFocusEvent in(QEvent::FocusIn);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(control, &in));
    // The handler fails before the control counts as focused, so the state stays false.
    EXPECT_FALSE(control->getFocusState());
}

// A host object that notes its focus calls in the fixture's log, with the control's focus
// state at the time.
class FocusedCustom final : public RXCustom {
public:
    FocusedCustom(RichText* control, QStringList& log) : RXCustom(control, 20, 10, true), control(control), log(log) {}

protected:
    std::optional<qint64> GotFocus() override {
        // The bool is printed as 1 or 0, so each entry shows whether the control already, or
        // still, counts as focused.
        log << QStringLiteral("custom GotFocus %1").arg(control->getFocusState());
        return std::nullopt;
    }
    void LostFocus() override { log << QStringLiteral("custom LostFocus %1").arg(control->getFocusState()); }

private:
    RichText* control;
    // Refers to the fixture's own list, so calls to the object and events of the host end up in
    // one sequence.
    QStringList& log;
};

TEST_F(RichTextCaret, CustomObjectInResizeModeGetsTheFocusBeforeTheHost) {
    control->setAllowPictures(true);
    open();
    auto custom = RXCustom::make<FocusedCustom>(control, log);
    auto paragraph = doc().getParagraph(0);
    paragraph->addObjectFast(custom);
    paragraph->updatePositions(false);
    doc().setResizePicture(custom, paragraph);
    ASSERT_TRUE(doc().isInResizeMode());
    // Entering resize mode gives the object the focus by itself.
    log.clear();
    recordEvents();
    control->callGotFocus();
    control->callLostFocus();
    // Both custom entries carry a 1: the control is marked focused before the object hears of it,
    // and is unmarked only after the object has heard of the loss.
    EXPECT_EQ(log, (QStringList{QStringLiteral("custom GotFocus 1"), QStringLiteral("GotFocus"),
                                QStringLiteral("custom LostFocus 1"), QStringLiteral("LostFocus")}));
}

TEST_F(RichTextCaret, EditItemsAreHandedOverWhileFocusedAndGivenBack) {
    RecordingEditMenu menu;
    // One item is off and one is missing, so giving the state back can be told from simply
    // switching everything on.
    menu.flags[QStringLiteral("EditCut")] = false;
    menu.flags.remove(QStringLiteral("EditPaste"));
    const auto before = menu.flags;
    open();
    control->callGotFocus();
    for (auto it = menu.flags.cbegin(); it != menu.flags.cend(); ++it)
        EXPECT_FALSE(it.value()) << it.key().toStdString();
    // Taking the items over must not create one that the menu does not have.
    EXPECT_FALSE(menu.hasItem(QStringLiteral("EditPaste")));
    control->callLostFocus();
    EXPECT_EQ(menu.flags, before);
    // All saved before any is switched off.
    EXPECT_EQ(menu.changes.mid(0, 4), (QStringList{"EditUndo=0", "EditCut=0", "EditCopy=0", "EditClear=0"}));
}

TEST_F(RichTextCaret, PointerHidesOnlyWhenOverAnEditableControl) {
    window->show();
    open();
    const QPoint outside = control->mapToGlobal(QPoint(-20, -20));
    QCursor::setPos(outside);
    if (QCursor::pos() != outside)
        GTEST_SKIP() << "the platform does not move the pointer";
    // The pointer is outside the control, so the request to hide it has no effect.
    control->setVisibleCursorState(false);
    EXPECT_TRUE(control->isCursorVisible());

    // The right and bottom edges are inside.
    QCursor::setPos(control->mapToGlobal(QPoint(control->width(), control->height())));
    control->setVisibleCursorState(false);
    EXPECT_FALSE(control->isCursorVisible());
    EXPECT_EQ(control->cursor().shape(), Qt::BlankCursor);
    // A shape asked for meanwhile waits until the pointer shows again.
    control->setMouseCursor(Qt::IBeamCursor);
    EXPECT_EQ(control->cursor().shape(), Qt::BlankCursor);
    control->setVisibleCursorState(true);
    EXPECT_TRUE(control->isCursorVisible());
    // The shape asked for while hidden is applied now, in place of the blank one.
    EXPECT_EQ(control->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(RichTextCaret, HooksWithoutHostAnswerEmpty) {
    open();
    // No host handler answers, so the three hooks must give empty results: a null page, an
    // untouched option list and no spelling entries.
    EXPECT_EQ(control->callNewPage(), nullptr);
    QString word = QStringLiteral("app");
    QStringList options;
    control->getAutoCompleteOptions(word, options);
    EXPECT_TRUE(options.isEmpty());
    EXPECT_TRUE(control->callSpellCheckParagraphEvent(QStringLiteral("teh")).empty());
}

TEST_F(RichTextCaret, OptimizationDataOfANewControlReadsZero) {
    open();
    // The averages must read zero although there are no key strokes or updates to divide by.
    EXPECT_EQ(control->getOptimizationData(),
              QStringLiteral("Key strokes = 0 Total time = 0.000000000 Average Time = 0.000000000\n"
                             "Updates = 0 Total time = 0.000000000 Average Time = 0.000000000\n"));
}

} // namespace
