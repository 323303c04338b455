#pragma once

#include "csv/sbCSVLine.h"

#include <QList>
#include <QString>
#include <QStringList>

// Turns the whole text of a delimited file into its heading and rows in one walk, with the
// same result as protecting the line ends inside quotes, cutting the text into lines,
// dropping the blank ones and splitting each line into fields one step after the other:
// every cell is copied once, straight from the text into its own string.
namespace CSVRecordScanner {

struct Records {
    // The delimiter asked for, or the one chosen from the file when none was.
    QString delimiter;
    QStringList header;
    QList<sbCSVLine> rows;
    // -1 when there is no row.
    qint64 maxColumnCount = -1;
};

// True for the delimiters the walk handles: none (chosen from the file) or one character
// that is neither the double quote nor a line end.
bool handles(const QString& delimiter);

// `text` is the whole decoded file. With an empty `delimiter` the heading line, or else the
// first non-blank line, chooses it. Throws UnsupportedFormatException for a double quote
// that is never closed; nothing is returned in part.
Records scan(const QString& text, const QString& delimiter, bool hasHeading);

} // namespace CSVRecordScanner
