/*
 * Swaps each CR or LF for one blank, so the length never changes: "a\r\nb" becomes "a", two blanks
 * and "b".
 */
#include "ui/notifications/SingleLineText.h"

#include <QLineEdit>

namespace SingleLineText {

QString withoutLineBreaks(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

void keepOnOneLine(QLineEdit* field) {
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
            return;
        const int cursor = field->cursorPosition();
        // This emits textChanged again; the nested call finds no break and returns. It also moves
        // the cursor to the end, hence the saved position.
        field->setText(withoutLineBreaks(text));
        field->setCursorPosition(cursor);
    });
}

} // namespace SingleLineText
