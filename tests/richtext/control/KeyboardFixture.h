#pragma once

#include "EditingFixture.h"

#include "richtext/model/RXCharacterStyle.h"

#include <QApplication>
#include <QTest>

// An open control on a shown window, driven by QTest key clicks: each click reaches the
// control through the application, so the keyboard watcher sees the key held while the
// control handles it, as with a real keyboard.
class KeyboardFixture : public EditingFixture {
protected:
    void openShown(const QStringList& paragraphs) {
        openWith(paragraphs);
        window->show();
        QApplication::processEvents();
        log.clear();
        displayDraws = 0;
    }

    void click(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(control, key, modifiers);
    }

    void putCaret(qint64 paragraph, qint64 offset) {
        control->deselectAll();
        control->setInsertionPoint(paragraph, offset, true);
    }

    // The selection from the first position to the second, the caret at the second, the
    // anchor derived from it.
    void selectTowards(qint64 fromParagraph, qint64 fromOffset, qint64 toParagraph, qint64 toOffset) {
        putCaret(toParagraph, toOffset);
        control->selectSegment(fromParagraph, fromOffset, toParagraph, toOffset);
        doc().setAnchor();
    }

    QString anchor() {
        switch (doc().getAnchor()) {
        case RXDocument::AnchorTag::Left:
            return QStringLiteral("Left");
        case RXDocument::AnchorTag::Right:
            return QStringLiteral("Right");
        case RXDocument::AnchorTag::None:
            break;
        }
        return QStringLiteral("None");
    }

    RXCharacterStyle* binding() const { return control->getCurrentStyleBinding().get(); }
};
