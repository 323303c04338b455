/*
 * Collects rows cell by cell and writes them out as one delimited text file. Field names and the
 * current row's values sit in two lists of equal length, where a field's index is the order in
 * which it was added. The value setters store finished text, quoting included, so posting a row
 * only joins the slots with the delimiter. The delimiter therefore has to be set before the first
 * value of a row is assigned. Saving puts the heading and the posted rows into one byte buffer and
 * leaves all state in place.
 */
#include "csv/sbCSVOut.h"

#include "core/RuntimeException.h"
#include "csv/CSVIOException.h"
#include "csv/CSVSyntax.h"
#include "platform/DialogService.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>

const QString sbCSVOut::kDuplicateFieldMessage =
    QStringLiteral("Fieldname already exists.\r\n\r\nThis field will not be added.");

void sbCSVOut::AddField(const QString& name) {
    const QString trimmed = name.trimmed();
    if (mFields.contains(trimmed, Qt::CaseInsensitive)) {
        DialogService::instance().showPlain(kDuplicateFieldMessage);
        return;
    }
    mFields.append(trimmed);
    // Keeps one value slot per field; values already assigned to the current row survive, while
    // rows posted earlier do not gain a cell.
    mFieldValues.resize(mFields.size());
}

QString* sbCSVOut::valueSlot(qint64 index) {
    if (index < 0)
        throw OutOfBoundsException(QStringLiteral("Field index %1 is out of range.").arg(index));
    // With three fields, indexes 0 to 2 have a slot, 3 yields nullptr and -1 has already thrown.
    if (index >= mFieldValues.size())
        return nullptr;
    return &mFieldValues[index];
}

void sbCSVOut::setFieldValue(qint64 index, const QDateTime& value) {
    QString* slot = valueSlot(index);
    if (!slot)
        return;
    // Tested after the slot, so a null date for an index past the last field is ignored and does
    // not throw.
    if (value.isNull())
        throw NilObjectException(QStringLiteral("Nil date"));
    const QDateTime local = value.toLocalTime();
    const QTime time = local.time();
    // Judged in local time and without milliseconds: midnight UTC on a machine at UTC+2 is 02:00
    // and keeps its time part, while 00:00:00.500 local is written as a date alone.
    const bool midnight = time.hour() == 0 && time.minute() == 0 && time.second() == 0;
    *slot = local.toString(midnight ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void sbCSVOut::setFieldValue(qint64 index, double value) {
    // Rounds to five decimals: 2.5 becomes 2.50000 and 1.234567 becomes 1.23457.
    if (QString* slot = valueSlot(index))
        *slot = QString::number(value, 'f', 5);
}

void sbCSVOut::setFieldValue(qint64 index, qint64 value) {
    if (QString* slot = valueSlot(index))
        *slot = QString::number(value);
}

void sbCSVOut::setFieldValue(qint64 index, const QString& value) {
    QString* slot = valueSlot(index);
    if (!slot)
        return;
    // With a comma as delimiter, the text 5" pipe, steel is stored as "5"" pipe, steel".
    const bool needsQuotes = value.contains(mDelimiter) || value.contains(CSVSyntax::kTokenCR) ||
                             value.contains(CSVSyntax::kTokenLF) || value.contains(CSVSyntax::kTokenCRLF) ||
                             value.contains(CSVSyntax::kQuote);
    if (!needsQuotes) {
        *slot = value;
        return;
    }
    // Quotes are doubled first, so that the quotes added around the value stay the only
    // single ones. Each token stands for its own line end, so it reads back as itself.
    QString written = value;
    written.replace(CSVSyntax::kQuote, QStringLiteral("\"\""));
    written.replace(CSVSyntax::kTokenCR, QStringLiteral("\r"));
    written.replace(CSVSyntax::kTokenLF, QStringLiteral("\n"));
    written.replace(CSVSyntax::kTokenCRLF, QStringLiteral("\r\n"));
    *slot = CSVSyntax::kQuote + written + CSVSyntax::kQuote;
}

void sbCSVOut::PostRow() {
    if (mFields.isEmpty())
        throw OutOfBoundsException(QStringLiteral("The CSV writer has no fields: there is no row to post."));
    sbCSVLine line;
    line.setDelimiter(mDelimiter);
    line.setLineIn(mFieldValues.join(mDelimiter));
    mCsvLines.append(std::move(line));
    // Only the texts are emptied; the slots stay, so a field not assigned before the next post
    // gives an empty cell.
    for (QString& value : mFieldValues)
        value.clear();
}

void sbCSVOut::Reset() {
    mCsvLines.clear();
    mFields.clear();
    mFieldValues.clear();
}

QString sbCSVOut::Header() const {
    // Quoted like a cell: a name holding the delimiter, a quote or a line end would
    // otherwise cut the heading apart, or end it, when the file is read back.
    sbCSVLine heading;
    heading.setDelimiter(mDelimiter);
    heading.setField(mFields);
    return heading.CSVText();
}

void sbCSVOut::SaveToFile(const QString& path) const {
    if (path.isEmpty())
        throw NilObjectException(QStringLiteral("Nil file"));
    if (mFields.isEmpty())
        throw OutOfBoundsException(QStringLiteral("The CSV writer has no fields: no file was written."));

    static const QByteArray kLineEnd("\r\n");
    // Composed in full before the file is opened, because opening truncates whatever was there.
    QByteArray content = Header().toUtf8() + kLineEnd;
    for (const sbCSVLine& line : mCsvLines) {
        content += line.CSVText().toUtf8();
        content += kLineEnd;
    }

    QFile file(path);
    errno = 0; // a stale code from earlier work must not be reported as this failure's
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Copied before the message is built, since the calls that build it may change errno.
        const int code = errno;
        throw CSVIOException(
            QStringLiteral("The file \"%1\" cannot be created: %2").arg(path, file.errorString()), code);
    }
    errno = 0;
    // A short count is a failure too, and the flush brings buffered write errors to light here, as
    // close() returns no result.
    const bool written = file.write(content) == content.size() && file.flush();
    if (!written) {
        const int code = errno;
        throw CSVIOException(
            QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()), code);
    }
    file.close();
}
