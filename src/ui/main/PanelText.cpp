/*
 * Formats a label through its text format, alignment, font and palette, without a style sheet.
 */
#include "ui/main/PanelText.h"

#include <QFont>
#include <QLabel>
#include <QPalette>

void StylePanelText(QLabel* label, int pointSize, bool bold, const QColor& colour, Qt::Alignment alignment) {
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    // A copy with one role changed, so the label's other colours stay.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
