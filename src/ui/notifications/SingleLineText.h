#pragma once

#include <QString>

class QLineEdit;

// One-line fields hold no line break: what is pasted or set with one has each CR or LF
// turned into a blank, so a typed text can never end a mail header or a CSV line.
namespace SingleLineText {
QString withoutLineBreaks(const QString& text);
void keepOnOneLine(QLineEdit* field);
} // namespace SingleLineText
