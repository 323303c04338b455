#pragma once

#include "ControlFixture.h"

#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXPicture.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QPoint>
#include <QStringList>

#include <optional>

// An open control holding a few paragraphs, read back as texts; the host events it raises
// are logged by name.
class EditingFixture : public ControlFixture {
protected:
    // Opens the control with one paragraph per text (an empty list: one empty paragraph).
    void openWith(const QStringList& paragraphs) {
        open();
        if (!paragraphs.isEmpty())
            control->setText(paragraphs.join(QLatin1Char('\r')));
        recordEvents();
        log.clear();
        displayDraws = 0;
    }

    // Shows the window with the control focused. Without a window manager the platform may
    // keep the focus away; the control's own focus event then stands in, as the pointer and
    // the caret follow the control's focus state.
    void showFocused() {
        window->show();
        window->activateWindow();
        control->setFocus();
        QApplication::processEvents();
        if (!control->getFocusState()) {
            QFocusEvent in(QEvent::FocusIn);
            QCoreApplication::sendEvent(control, &in);
        }
        ASSERT_TRUE(control->getFocusState());
    }

    QStringList texts() {
        QStringList result;
        for (qint64 i = 0; i < doc().getParagraphCount(); ++i)
            result << doc().getParagraph(i)->getText(false);
        return result;
    }

    RXInsertionOffset at(qint64 paragraph, qint64 offset) { return doc().newInsertionOffset(paragraph, offset); }

    // "(paragraph, offset)" of the caret, without the bias.
    QString caret() {
        const RXInsertionOffset position = doc().getInsertionOffset();
        return QStringLiteral("(%1, %2)").arg(position.paragraph).arg(position.offset);
    }

    QString selection() {
        if (!doc().isSelected())
            return QStringLiteral("none");
        RXInsertionOffset start(&doc());
        RXInsertionOffset end(&doc());
        doc().getSelectionRange(start, end);
        return QStringLiteral("(%1, %2)-(%3, %4)").arg(start.paragraph).arg(start.offset).arg(end.paragraph).arg(
            end.offset);
    }

    qsizetype count(const QString& event) const { return log.count(event); }

    // The first point of the display (rows from the top, left to right) that lies on the
    // position: a press there puts the caret at it.
    QPoint pointOf(qint64 paragraph, qint64 offset) {
        for (int y = 0; y < control->height(); y += 2)
            for (int x = 0; x < control->width(); ++x)
                if (const std::optional<RXInsertionOffset> at = doc().findXYOffset(x, y))
                    if (at->paragraph == paragraph && at->offset == offset)
                        return {x, y};
        ADD_FAILURE() << "no point shows (" << paragraph << ", " << offset << ")";
        return {};
    }

    // The middle of the character after the offset (10 pixels wide): clicks land inside
    // a word, not on its edge.
    QPoint inside(qint64 paragraph, qint64 offset) { return pointOf(paragraph, offset) + QPoint(5, 0); }

    // The pictures of a paragraph, in order.
    std::vector<std::shared_ptr<RXPicture>> picturesOf(qint64 paragraph) {
        std::vector<std::shared_ptr<RXPicture>> found;
        const auto item = doc().getParagraph(paragraph);
        for (qint64 i = 0; item && i < item->getItemCount(); ++i)
            if (auto picture = std::dynamic_pointer_cast<RXPicture>(item->getItem(i)))
                found.push_back(picture);
        return found;
    }

    static QImage filledPicture(int width, int height, QRgb color) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(color);
        return picture;
    }
};
