#pragma once

#include <QString>
#include <QVariant>

class QComboBox;
class QTimeEdit;

// Popup menus whose rows carry a value (a tag) beside their text, and time controls set
// to the start or the end of a day. A null control throws NilObjectException.
namespace modGlobals {
// Appends a row with the text and gives it the tag; the selection stays as it was, so a
// menu filled from empty has no row selected. Raises no change of the selection.
void AddRowAndTag(QComboBox* menu, const QString& text, const QVariant& tag);
// The tag of the selected row; a null QVariant when no row is selected.
QVariant GetTag(const QComboBox* menu);
// Selects the first row whose tag equals the value; numbers compare by value, a
// number never equals a text. No match leaves the selection as it was.
void SetFromRowTag(QComboBox* menu, const QVariant& value);
// Selects the first row whose text equals the text regardless of case; no match leaves
// the selection as it was.
void SetFromText(QComboBox* menu, const QString& text);
void SetText(QComboBox* menu, const QString& text);

// 00:00:00
void SetToMidnight(QTimeEdit* control);
// 23:59:59, the last second of the day
void SetToMidnight24(QTimeEdit* control);
} // namespace modGlobals
