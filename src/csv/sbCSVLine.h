#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// One row of delimited text: assigning LineIn splits a line into fields, CSVText joins the
// fields back into a line. The owner sets Delimiter before it assigns LineIn.
class sbCSVLine {
public:
    const QString& Delimiter() const { return mDelimiter; }
    void setDelimiter(const QString& delimiter) { mDelimiter = delimiter; }

    const QStringList& Field() const { return mField; }
    void setField(const QStringList& fields) { mField = fields; }
    void setField(QStringList&& fields) { mField = std::move(fields); }

    // The line last assigned, trimmed.
    const QString& LineIn() const { return mLineIn; }
    // Splits the trimmed line at every delimiter outside quotes. Each field loses its
    // quoting (a doubled quote inside quotes gives one quote character) and the white
    // space around it.
    void setLineIn(const QString& line);

    // The fields joined by Delimiter. A field that holds the delimiter, a line end or a
    // double quote is put between double quotes with its own quotes doubled, so that
    // setLineIn gives it back unchanged. A line without fields gives the empty text.
    QString CSVText() const;

    qint64 NumberColumns() const { return mField.size(); }

private:
    QString mDelimiter;
    QStringList mField;
    QString mLineIn;
};
