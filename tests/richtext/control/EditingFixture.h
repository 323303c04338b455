#pragma once

#include "ControlFixture.h"

#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXPicture.h"

#include <QImage>
#include <QStringList>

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
