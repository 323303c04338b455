/*
 * Handles what changes with the focus: caret, pointer shape, timers and the Edit menu's automatic
 * enabling. Qt's focus events pass through the Event_ methods, which may drop them, to
 * callGotFocus and callLostFocus, where the order of steps matters because blinkCaret does nothing
 * unless focusState is set. The pointer's shape and its visibility are stored separately, so a
 * shape can be chosen while the pointer is hidden. The rest forwards drawing and page events to
 * optional handlers and reports timing totals.
 */
#include "richtext/control/RichText.h"

#include "core/EditMenu.h"
#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "richtext/control/RXInsertionPointTimer.h"
#include "richtext/control/RXUpdateTimer.h"
#include "richtext/model/RXCustom.h"
#include "richtext/model/RXDocument.h"

#include <QCursor>
#include <QFocusEvent>

#include <array>

namespace {

// The Edit items the control takes over while it has the focus, with their place in the
// saved state.
struct EditItem {
    const char* name;
    // A pointer to member lets the same loop save and restore each item's own field.
    bool RXUtilities::AutoEnableData::*state;
};
constexpr std::array<EditItem, 5> kEditItems{{
    {"EditUndo", &RXUtilities::AutoEnableData::EditUndo},
    {"EditCut", &RXUtilities::AutoEnableData::EditCut},
    {"EditCopy", &RXUtilities::AutoEnableData::EditCopy},
    {"EditPaste", &RXUtilities::AutoEnableData::EditPaste},
    {"EditClear", &RXUtilities::AutoEnableData::EditClear},
}};

// Times come in as microseconds and are printed as seconds: 4 calls totalling 2000000 give a total
// of 2.000000000 and an average of 0.500000000.
QString statisticsLine(const char* label, qint64 count, double totalMicroseconds) {
    // An average over no calls is shown as 0 rather than the quotient 0 / 0.
    const double average = count == 0 ? 0.0 : totalMicroseconds / double(count) / 1000000.0;
    return QStringLiteral("%1 = %2 Total time = %3 Average Time = %4\n")
        .arg(QLatin1String(label))
        .arg(count)
        .arg(totalMicroseconds / 1000000.0, 0, 'f', 9)
        .arg(average, 0, 'f', 9);
}

} // namespace

// The conditions hold for hiding as well as showing: without focus, in a read-only control, during
// a mouse drag, with a selection or in resize mode, the caret's state is left as it is.
void RichText::blinkCaret(bool visible) {
    if (mReadOnly || !focusState)
        return;
    RXDocument* document = checked(doc.get(), "document");
    if (document->isSelected() || inMouseDrag)
        return;
    if (document->isInResizeMode())
        return;
    document->blinkCaret(visible);
    update();
}

// A request to hide is turned into one to show when the pointer is outside the control.
void RichText::setVisibleCursorState(bool visible) {
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    // The right and bottom edges count as inside.
    if (pointer.x() < 0 || pointer.x() > width() || pointer.y() < 0 || pointer.y() > height())
        visible = true;
    if (visible) {
        // Must be set before setMouseCursor, which only stores the shape while the pointer counts
        // as hidden.
        cursorVisible = true;
        setMouseCursor(mouseCursor);
        return;
    }
    if (cursorVisible && !mReadOnly)
        setCursor(Qt::BlankCursor);
    cursorVisible = false;
}

void RichText::setMouseCursor(std::optional<Qt::CursorShape> cursor) {
    mouseCursor = cursor;
    // A hidden pointer stays hidden until it is shown again; the shape waits for that.
    if (!cursorVisible)
        return;
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
}

// False saves the items' settings and switches them off; true writes the saved ones back. Every
// call with false overwrites the saved state with what the menu holds at that moment. Items the
// menu doesn't have are skipped, and without an installed menu nothing happens.
void RichText::setEditMenuAutoEnable(bool enable) {
    EditMenu* menu = EditMenu::installed();
    if (!menu)
        return;
    if (!enable) {
        // All five are saved before any is switched off.
        for (const EditItem& item : kEditItems)
            if (menu->hasItem(QLatin1String(item.name)))
                editMenuAutoEnableState.*item.state = menu->AutoEnable(QLatin1String(item.name));
        for (const EditItem& item : kEditItems)
            if (menu->hasItem(QLatin1String(item.name)))
                menu->setAutoEnable(QLatin1String(item.name), false);
        return;
    }
    for (const EditItem& item : kEditItems)
        if (menu->hasItem(QLatin1String(item.name)))
            menu->setAutoEnable(QLatin1String(item.name), editMenuAutoEnableState.*item.state);
}

void RichText::callGotFocus() {
    setVisibleCursorState(true);
    setEditMenuAutoEnable(false);
    checked(insertionPointTimer.get(), "caret timer")->start();
    checked(updateTimer.get(), "update timer")->start();
    // Has to come before blinkCaret(true) below, which would otherwise return at once.
    focusState = true;
    // The cast gives null when there is no resize picture or it is of another kind; only an
    // RXCustom is told about the focus.
    if (auto custom = std::dynamic_pointer_cast<RXCustom>(checked(doc.get(), "document")->getResizePicture()))
        custom->callGotFocus();
    blinkCaret(true);
    // The handler runs once the control's own focus state is complete, so it sees focusState
    // already set.
    if (events.GotFocus)
        events.GotFocus();
    update(false, true);
}

void RichText::callLostFocus() {
    checked(insertionPointTimer.get(), "caret timer")->stop();
    checked(updateTimer.get(), "update timer")->stop();
    // Runs while focusState is still true; once that is cleared, blinkCaret would return early and
    // the caret would not be hidden.
    blinkCaret(false);
    if (auto custom = std::dynamic_pointer_cast<RXCustom>(checked(doc.get(), "document")->getResizePicture()))
        custom->callLostFocus();
    focusState = false;
    setEditMenuAutoEnable(true);
    if (events.LostFocus)
        events.LostFocus();
    update(false, true);
    // Showing the pointer first makes the reset below take effect at once; while hidden, it would
    // only be stored.
    setVisibleCursorState(true);
    setMouseCursor(std::nullopt);
}

void RichText::Event_GotFocus() {
    // The platform moves the focus only after a window's close has run, and the close has
    // let go of the timers and the document the focus handling works on.
    if (closed)
        return;
    callGotFocus();
}

// When the loss is ignored, nothing is undone: focusState stays set, the timers are not stopped
// and the Edit items stay switched off.
void RichText::Event_LostFocus() {
    if (closed)
        return;
    // The completion list taking the focus is still typing into this control.
    if (mAutoComplete && m_bAutoCompleteVisible)
        return;
    callLostFocus();
}

void RichText::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    EventGuard::run([this] { Event_GotFocus(); });
}

void RichText::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    EventGuard::run([this] { Event_LostFocus(); });
}

void RichText::callDrawLine(RXParagraphProxy* proxy, RXLine& line, QPainter& g, bool drawBeforeSpace,
                            qint64 firstIndent, qint64 page, double x, double y, qint64 left, qint64 right,
                            qint64 alignment, bool useScale, double scale) {
    if (events.DrawLine)
        events.DrawLine(proxy, line, g, drawBeforeSpace, firstIndent, page, x, y, left, right, alignment, useScale,
                        scale);
}

// Returns null when no handler is set, and also when the handler itself gives none, so callers
// must allow for it.
std::shared_ptr<RXPage> RichText::callNewPage() {
    return events.NewPage ? events.NewPage() : nullptr;
}

// The handler gets the caller's painter and page by reference, so it draws straight onto the page
// in progress. Without a handler nothing happens.
void RichText::callPrePageDraw(QPainter& g, RXPage& page, bool printing, double printScale) {
    if (events.PrePageDraw)
        events.PrePageDraw(g, page, printing, printScale);
}

void RichText::callPostPageDraw(QPainter& g, RXPage& page, bool printing, double printScale) {
    if (events.PostPageDraw)
        events.PostPageDraw(g, page, printing, printScale);
}

QString RichText::getOptimizationData() const {
    return statisticsLine("Key strokes", keyStrokesTotal, keyTimeTotal) +
           statisticsLine("Updates", updateCallsTotal, updateTimeTotal);
}

// Resets only the key stroke totals; the update totals run on. Until the next key stroke the
// report shows an average of 0 for them.
void RichText::clearKeyStrokeTiming() {
    keyStrokesTotal = 0;
    keyTimeTotal = 0.0;
}
