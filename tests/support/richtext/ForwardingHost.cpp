#include "support/richtext/ForwardingHost.h"

#include "platform/gui/KeyboardState.h"
#include "richtext/control/RichText.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"

#include <QApplication>
#include <QPoint>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Pixels the wheel moves a bar for each line of a notch.
constexpr qint64 kWheelLinePixels = 16;

struct Gesture {
    // A handle of the picture in resize mode is held.
    std::shared_ptr<RXPicture> resizing;
    qint64 handle = 0;
    // The press went down inside the selection (or on the picture in resize mode) and may
    // still become a drag of it.
    bool pressInsideSelection = false;
    bool pressOnResizePicture = false;
    QPoint pressedAt;
};

bool onResizePicture(RichText& control, RXDocument& document, qint64 x, qint64 y) {
    const std::shared_ptr<RXPicture> resizePicture = document.getResizePicture();
    if (!resizePicture)
        return false;
    std::shared_ptr<RXParagraph> paragraph;
    std::shared_ptr<RXPicture> picture;
    return document.isPointInPicture(x, y, control.getYDisplayPosition(), control.getDisplayHeight(), paragraph,
                                     picture) &&
           picture == resizePicture;
}

bool pressDown(RichText& control, Gesture& gesture, qint64 x, qint64 y) {
    gesture = Gesture{};
    RXDocument* document = control.getDoc();
    // The right button's press is the menu's: the caret and the selection stay for it.
    if (!document || control.IsContextualClick())
        return false;
    if (!control.handlePictureResize(x, y)) {
        gesture.resizing = document->getResizePicture();
        gesture.handle = document->getResizeHandle();
        return true;
    }
    gesture.pressedAt = QPoint(int(x), int(y));
    gesture.pressOnResizePicture = onResizePicture(control, *document, x, y);
    control.handleMouseDown(x, y);
    control.handleClickCount(x, y);
    control.handleClicks(x, y);
    // The press kept the selection only because it landed inside it (a Shift press makes
    // its own selection, which is no drag's).
    gesture.pressInsideSelection = control.getClickCount() == 1 && !KeyboardState::instance().shiftKey() &&
                                   (document->isSelected() || gesture.pressOnResizePicture);
    return true;
}

void resizeStep(RichText& control, Gesture& gesture, qint64 x, qint64 y) {
    RXPicture& picture = *gesture.resizing;
    std::shared_ptr<RXPage> page;
    qint64 left = 0;
    qint64 top = 0;
    if (!control.findPictureCoordinates(picture, page, left, top))
        return;
    picture.resizePictureMouseDrag(gesture.handle, left, top, x, y, KeyboardState::instance().shiftKey());
    picture.callResize();
    if (const std::shared_ptr<RXParagraph> paragraph = control.getDoc()->getResizeParagraph())
        paragraph->makeDirty();
    control.update(true, true);
}

void dragStep(RichText& control, Gesture& gesture, qint64 x, qint64 y) {
    if (gesture.resizing) {
        resizeStep(control, gesture, x, y);
        return;
    }
    if (gesture.pressInsideSelection) {
        if ((QPoint(int(x), int(y)) - gesture.pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        // One drag per press; the drag's own loop takes the rest of the gesture. Both
        // operations run the drag themselves and return once it has ended: running the
        // item's drag again would drop the same content a second time.
        gesture.pressInsideSelection = false;
        if (gesture.pressOnResizePicture)
            control.handlePictureDrag(int(x), int(y));
        else
            control.handleContentDrag(int(x), int(y), false);
        return;
    }
    if (KeyboardState::instance().shiftKey())
        control.mouseShiftDragSelection(x, y);
    else
        control.mouseDragSelection(x, y);
}

void release(RichText& control, Gesture& gesture, qint64 x, qint64 y) {
    if (gesture.resizing) {
        gesture.resizing->callResized();
        gesture.resizing->setDrawHandles(true);
        if (RXDocument* document = control.getDoc())
            if (const std::shared_ptr<RXParagraph> paragraph = document->getResizeParagraph())
                paragraph->makeDirty();
        gesture.resizing.reset();
        control.update(true, true);
        return;
    }
    gesture.pressInsideSelection = false;
    if (control.getClickCount() <= 1 && control.getDoc())
        control.handleSingleClick(x, y);
}

bool isDeletingKey(const QString& key) {
    return key.size() == 1 && (key.front() == QChar(KeyboardState::kBackspaceChar) ||
                               key.front() == QChar(KeyboardState::kDeleteChar));
}

// Typing over a selection replaces it and keeps the look of what it replaces. The text
// would take the look of the run the caret lands in once the selection has gone, the one
// before it; so the look of the first character replaced becomes the binding, as a
// character deleted with Backspace lends its own, before the selection goes.
void removeSelectionKeepingItsLook(RichText& control, RXDocument& document) {
    RXInsertionOffset start(&document);
    RXInsertionOffset end(&document);
    document.getSelectionRange(start, end);
    RXInsertionOffset first = start;
    if (const auto next = start.operator_add(1))
        first.copy(*next);
    // A picture or a tab lends no look: the binding stays as it was.
    const std::shared_ptr<RXObject> replaced = document.getObjectAtOffset(first);
    if (std::dynamic_pointer_cast<RXStyleRun>(replaced))
        control.setStyleBinding(replaced.get());
    document.deleteSelected();
}

// The control's insertText takes the style of the run the text lands in; the style the
// control stands for at the caret (bold chosen with nothing selected, the look of a
// character just deleted) is the host's to put there first, as an empty run of that style
// at the caret, so that the typed text takes what the formatting queries already report.
void placeBindingAtCaret(RichText& control, RXDocument& document) {
    if (document.isSelected())
        removeSelectionKeepingItsLook(control, document);
    const std::shared_ptr<RXCharacterStyle> binding = control.getCurrentStyleBinding();
    if (!binding)
        return;
    RXParagraph* paragraph = document.getInsertionPoint().getCurrentParagraph();
    // Without an item there is no run to take the style from: the text takes the default.
    if (!paragraph || paragraph->getItemCount() == 0)
        return;
    const qint64 offset = std::min(document.getInsertionOffset().offset, paragraph->getLength());
    document.insertStyleAtInsertion(paragraph, offset, binding.get());
}

// The caret's line is known only once the edit is laid out; while the host holds the
// control's updates back it is not, and the caret stays where the view has it.
void bringCaretIntoView(RichText& control, const RXDocument& document) {
    if (!document.hasDirtyParagraphs())
        control.scrollToCaret();
}

bool key(RichText& control, const QString& key) {
    RXDocument* document = control.getDoc();
    if (!document)
        return false;
    if (control.handleEditingKeys(key)) {
        // Page Up and Down move the view away from the caret on purpose: only an edit
        // brings it back.
        if (isDeletingKey(key) && !control.ReadOnly()) {
            // A deletion leaves its layout to the control's next tick.
            control.update(true, true);
            bringCaretIntoView(control, *document);
        }
        return true;
    }
    // A Control chord is a shortcut of the host's, never text; a read-only control takes
    // none (insertText itself does not look).
    if (key.isEmpty() || control.filterKeys(key) || KeyboardState::instance().controlKey() || control.ReadOnly())
        return false;
    placeBindingAtCaret(control, *document);
    control.insertText(key);
    bringCaretIntoView(control, *document);
    return true;
}

} // namespace

void ForwardingHost::install(RichText& control) {
    auto gesture = std::make_shared<Gesture>();
    RichText* target = &control;
    control.KeyDown = [target](const QString& pressed) { return key(*target, pressed); };
    RichText::HostEvents& e = control.events;
    e.MouseDown = [target, gesture](qint64 x, qint64 y) { return pressDown(*target, *gesture, x, y); };
    e.MouseDrag = [target, gesture](qint64 x, qint64 y) { dragStep(*target, *gesture, x, y); };
    e.MouseUp = [target, gesture](qint64 x, qint64 y) { release(*target, *gesture, x, y); };
    e.MouseMove = [target](qint64 x, qint64 y) {
        if (target->getDoc())
            target->setMousePointer(x, y);
    };
    e.MouseWheel = [target](qint64, qint64, qint64 deltaX, qint64 deltaY) {
        target->mouseWheelScroll(target->getHScrollbar(), target->getVScrollbar(), deltaX, deltaY,
                                 QApplication::wheelScrollLines() * kWheelLinePixels);
        return true;
    };
}
