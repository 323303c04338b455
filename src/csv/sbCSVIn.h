#pragma once

#include "csv/sbCSVLine.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Reads a delimited text file into rows of cells. Rows and columns count from 0; row 0 is
// the first data row, the line after the heading when HasHeading is set. A cell outside the
// data reads as the empty value of its type.
class sbCSVIn {
public:
    // Empty: the reader chooses among comma, tab, semicolon and pipe from the first
    // non-blank line (the heading when there is one). A chosen delimiter stays for the next
    // file until the caller empties it again.
    const QString& Delimiter() const { return mDelimiter; }
    void setDelimiter(const QString& delimiter) { mDelimiter = delimiter; }

    bool HasHeading() const { return mHasHeading; }
    void setHasHeading(bool hasHeading) { mHasHeading = hasHeading; }

    // The heading names as split, not trimmed.
    const QStringList& Header() const { return mHeader; }
    // 0 for a new reader, -1 after a read that gave no data row.
    qint64 MaxColumnCount() const { return mMaxColumnCount; }

    const QString& InFile() const { return mInFile; }
    // Resets the reader and reads the file at once. A missing file gives no heading and no
    // row. A folder, device, FIFO or socket, or a file above CSVFileText::kMaxFileBytes, is
    // refused before anything is read. Errors (see sbMassageText::setInputFile) pass to the
    // caller with the reader already reset and Delimiter unchanged, so no part of a bad
    // file is ever offered.
    void setInFile(const QString& path);

    // True for "TRUE", "T" or "1" in any letter case.
    bool CellAsBoolean(qint64 row, qint64 column) const;
    // The cell as a local date from "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"; outside the data
    // the moment at total seconds 0. A time that a daylight-saving change skips is read with
    // the offset before the change (02:30 as 03:30), a day whose midnight is skipped begins
    // at its first moment. Throws UnsupportedFormatException for any other text.
    QDateTime CellAsDate(qint64 row, qint64 column) const;
    // The number at the start of the cell's text, 0 when it does not begin with one.
    double CellAsDouble(qint64 row, qint64 column) const;
    // CellAsDouble truncated toward zero.
    qint64 CellAsInteger(qint64 row, qint64 column) const;
    QString CellAsString(qint64 row, qint64 column) const;

    bool HeaderExists() const { return !mHeader.isEmpty(); }
    QStringList LineAsArray(qint64 row) const;
    qint64 NumberLines() const { return mCsvLines.size(); }

    // Empties the heading and the rows; Delimiter, HasHeading and InFile stay.
    void Reset();
    // Orders the rows by the text of one column, letter case ignored; rows with equal keys
    // keep their order. Does nothing unless row 0 has that column.
    void Sort(qint64 column);

private:
    bool RowColOK(qint64 row, qint64 column) const;
    void ProcessFile();
    void ProcessFileByLines();
    void ProcessHeading(const QString& line);
    void GetDelimiter(const QString& line);

    QList<sbCSVLine> mCsvLines;
    QString mDelimiter = QStringLiteral(",");
    bool mHasHeading = false;
    QStringList mHeader;
    qint64 mMaxColumnCount = 0;
    QString mInFile;
};
