#pragma once

#include <QString>
#include <QtGlobal>

// The text forms of the scalar values, shared by the value kinds.
namespace TransportText {
// The number at the start of the text as a 64-bit integer. A plain integer is read
// exactly; a number with decimals or an exponent is truncated toward zero and clamped
// to the 64-bit range. Text that does not begin with a number gives 0.
qint64 ReadInteger(const QString& text);
// Whether the text is wholly one integer: blanks around it, an optional sign and ASCII digits,
// nothing else. "12x", "12.5" and "1e3" only begin with one.
bool IsWholeInteger(const QString& text);
// The number at the start of the text at full precision; 0 when there is none.
double ReadDouble(const QString& text);
// The shortest text that reads back as exactly the same double ("2.7", "3", "1e+300").
QString WriteDouble(double value);
// True when every character can stand in an XML 1.0 document. A text that fails
// could be written but never read again.
bool IsXmlText(const QString& text);
} // namespace TransportText
