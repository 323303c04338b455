#pragma once

#include "csv/sbCSVLine.h"

#include <QList>
#include <QString>
#include <QStringList>

class QDateTime;

// Builds a delimited text file from named fields: declare the fields, assign the current
// row's values field by field, post the row, and save. Values take their written form when
// they are assigned.
class sbCSVOut {
public:
    // The shown text when a field name is added twice.
    static const QString kDuplicateFieldMessage;

    // Adds the trimmed name unless a field of that name exists already (letter case
    // ignored); a duplicate shows kDuplicateFieldMessage in the plain message box.
    void AddField(const QString& name);

    // The current row's value of field `index`. An index beyond the last field is ignored;
    // a negative one throws OutOfBoundsException.
    // A date: local "yyyy-MM-dd" at midnight, else "yyyy-MM-dd HH:mm:ss"; a null date throws
    // NilObjectException.
    void setFieldValue(qint64 index, const QDateTime& value);
    // A double: five decimals after a point, whatever the locale.
    void setFieldValue(qint64 index, double value);
    void setFieldValue(qint64 index, qint64 value);
    void setFieldValue(qint64 index, int value) { setFieldValue(index, static_cast<qint64>(value)); }
    // A text: the line-end tokens become real line ends, and a text that holds the
    // delimiter, a token or a double quote is quoted, with its quotes doubled.
    void setFieldValue(qint64 index, const QString& value);
    void setFieldValue(qint64 index, const char* value) { setFieldValue(index, QString::fromUtf8(value)); }

    // Turns the current values into a row and empties them. Throws OutOfBoundsException when
    // there is no field.
    void PostRow();
    // Empties rows, fields and values; Delimiter stays.
    void Reset();
    // Writes the heading and every posted row to a new file (replacing one that exists),
    // each line ending in CR LF; a name holding the delimiter, a double quote, CR or LF is
    // quoted like a value, its quotes doubled, in UTF-8 without a byte-order mark. Throws
    // NilObjectException for an empty path, OutOfBoundsException when there is no field
    // (before any file is created), CSVIOException when the file cannot be written.
    // Fields and rows stay after saving.
    void SaveToFile(const QString& path) const;

    const QList<sbCSVLine>& csvLines() const { return mCsvLines; }
    const QString& Delimiter() const { return mDelimiter; }
    void setDelimiter(const QString& delimiter) { mDelimiter = delimiter; }
    const QStringList& Fields() const { return mFields; }

private:
    QString Header() const;
    // Where a value for `index` goes; nullptr when the index lies beyond the last field.
    QString* valueSlot(qint64 index);

    QList<sbCSVLine> mCsvLines;
    QString mDelimiter = QStringLiteral(",");
    QStringList mFields;
    QStringList mFieldValues;
};
