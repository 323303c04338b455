// The control's key dispatch and its deleting keys. Keys arrive as the one-character strings
// of a framework that delivers keys as text (KeyboardState::keyString); held keys and the
// modifiers come from KeyboardState.
#include "richtext/control/RichText.h"

#include "core/EventGuard.h"
#include "core/RuntimeException.h"
#include "platform/gui/KeyboardState.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXStyleRun.h"

#include <QKeyEvent>

#include <array>

namespace {
// The function, Clear and Help keys, in the order filterKeys tests them.
constexpr std::array<int, 18> kFilteredKeyCodes{
    KeyboardState::kF5,          KeyboardState::kF6,   KeyboardState::kF7,  KeyboardState::kF3,
    KeyboardState::kF8,          KeyboardState::kF9,   KeyboardState::kF11, KeyboardState::kF13,
    KeyboardState::kF16,         KeyboardState::kF14,  KeyboardState::kF10, KeyboardState::kF12,
    KeyboardState::kF15,         KeyboardState::kF4,   KeyboardState::kF2,  KeyboardState::kF1,
    KeyboardState::kKeypadClear, KeyboardState::kHelp,
};

constexpr int kBackspaceCode = KeyboardState::kBackspaceChar;
constexpr int kDeleteCode = KeyboardState::kDeleteChar;
} // namespace

int RichText::keyCode(const QString& key) {
    return key.isEmpty() ? 0 : key.at(0).unicode();
}

void RichText::keyPressEvent(QKeyEvent* e) {
    bool handled = false;
    EventGuard::run([&] {
        const KeyboardState::Forwarding forwarding(*e);
        const QString key = KeyboardState::keyString(*e);
        if (KeyDown && KeyDown(key)) {
            handled = true;
            return;
        }
        if (doc)
            handled = handleEditingKeys(key);
    });
    if (handled)
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

bool RichText::handleEditingKeys(const QString& key) {
    // Only the key that was pressed is dispatched: the handlers poll every key held, and a
    // letter typed while an arrow is held must not move the caret again.
    switch (keyCode(key)) {
    case KeyboardState::kLeftArrowChar:
    case KeyboardState::kRightArrowChar:
    case KeyboardState::kUpArrowChar:
    case KeyboardState::kDownArrowChar:
        return handleArrowKeys();
    case KeyboardState::kHomeChar:
    case KeyboardState::kEndChar:
    case KeyboardState::kPageUpChar:
    case KeyboardState::kPageDownChar:
        return handlePageKeys(false);
    default:
        return handleDeleteKeys(key);
    }
}

bool RichText::filterKeys(const QString& key) const {
    const int c = keyCode(key);
    if (c >= 32 && c <= 127)
        return false;
    if (c == KeyboardState::kReturnChar || c == KeyboardState::kTabChar)
        return false;
    if (c <= 31)
        return true;
    // Above 127 only the keys held tell a function key from a typed character.
    const KeyboardState& keys = KeyboardState::instance();
    for (const int code : kFilteredKeyCodes) {
        if (keys.asyncKeyDown(code))
            return true;
    }
    return false;
}

bool RichText::handleDeleteKeys(const QString& key) {
    const int c = keyCode(key);
    if (c != kBackspaceCode && c != kDeleteCode)
        return false;
    if (ReadOnly())
        return true;
    const bool forward = c == kDeleteCode;
    RXDocument* document = checked(doc.get(), "document");
    if (document->isSelected()) {
        saveUndoDelete(QStringLiteral("Delete"));
        setSelectStyleBinding();
        deleteSelected();
        if (document->getLength() == 0)
            setStyleBinding(nullptr);
    } else if (isOptionKeyPressed()) {
        handleOptionDeleteWord(forward);
    } else {
        // The character about to go lends its style to what is typed next.
        RXInsertionOffset position = document->getInsertionOffset();
        if (forward) {
            if (const auto next = position.operator_add(1))
                position.copy(*next);
        }
        setStyleBinding(document->getObjectAtOffset(position).get());
        std::shared_ptr<RXParagraph> detached;
        updateFlag = document->deleteCharacter(forward, detached);
        document->clearResizePicture();
        // A deletion inside a paragraph changes no paragraph count, so without this it would
        // show only at the caret's next blink, and never while the control has no focus.
        update();
    }
    raiseTextChanged();
    return true;
}

void RichText::handleOptionDeleteWord(bool forward) {
    RXDocument* document = checked(doc.get(), "document");
    if (document->isSelected())
        return;
    const RXInsertionOffset caret = document->getInsertionOffset();
    const qint64 count = document->getParagraphCount();
    const qint64 step = forward ? 1 : -1;
    qint64 paragraph = caret.paragraph;
    // Backwards the character just before the caret goes in any case and is never read.
    qint64 position = forward ? caret.offset : caret.offset - 1;
    if (const auto first = document->getParagraph(paragraph)) {
        if (RXUtilities::isWordDividerAt(first->getText(true), position))
            position += step;
    }
    // A paragraph end is no word boundary: the scan runs on into the neighbour.
    while (paragraph < count) {
        const QString text = checked(document->getParagraph(paragraph).get(), "paragraph")->getText(true);
        const qint64 length = text.size();
        bool atDivider = false;
        while (position >= 0 && position <= length) {
            if (RXUtilities::isWordDividerAt(text, position)) {
                atDivider = true;
                break;
            }
            position += step;
        }
        if (atDivider)
            break;
        paragraph += step;
        if (paragraph < 0) {
            paragraph = 0;
            position = 0;
            break;
        }
        if (forward)
            position = 1;
        else
            position = checked(document->getParagraph(paragraph).get(), "paragraph")->getText(true).size();
    }

    RXInsertionOffset first(document, caret.paragraph, caret.offset, false);
    RXInsertionOffset second(document, paragraph, position, false);
    if (first.operator_compare(&second) == 0)
        return;
    if (first.operator_compare(&second) > 0)
        std::swap(first, second);
    if (second.paragraph >= count) {
        second.paragraph = count - 1;
        second.offset = checked(document->getParagraph(count - 1).get(), "paragraph")->getLength();
        if (first.operator_compare(&second) == 0)
            return;
    }
    document->selectSegment(&first, &second);
    saveUndoDelete(forward ? QStringLiteral("Forward Delete") : QStringLiteral("Delete"));
    deleteSelected();
}

bool RichText::isArrowKeyPressed() const {
    const KeyboardState& keys = KeyboardState::instance();
    return keys.asyncKeyDown(KeyboardState::kLeftArrow) || keys.asyncKeyDown(KeyboardState::kRightArrow) ||
           keys.asyncKeyDown(KeyboardState::kDownArrow) || keys.asyncKeyDown(KeyboardState::kUpArrow);
}

bool RichText::isCommandKeyPressed() const {
    return isOptionKeyPressed();
}

bool RichText::isOptionKeyPressed() const {
    return KeyboardState::instance().wordModifier();
}
