/*
 * Loads a delimited file into rows as soon as its path is set, then answers typed questions about
 * single cells. The delimiter and the heading flag must therefore be set before the path. A load
 * first empties the old rows, then takes one of two routes: a single walk over the whole text, or
 * a line-by-line reading for delimiters the walk does not handle. Both fill the same rows, heading
 * and widest column count, which the cell accessors check before they touch a row. Numbers and
 * dates are converted from the stored text on every call.
 */
#include "csv/sbCSVIn.h"

#include "core/LocalTime.h"
#include "core/RuntimeException.h"
#include "csv/CSVFileText.h"
#include "csv/CSVRecordScanner.h"
#include "csv/CSVSyntax.h"
#include "csv/sbMassageText.h"
#include "platform/Clock.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The longest prefix of `text` shaped like a decimal number (sign, digits, point, digits,
// exponent); empty when none. Parsed in the C locale whatever the user's locale is.
double leadingNumber(const QString& text) {
    // "12.5kg" gives 12.5 and ".5" gives 0.5, while "-" and "kg" hold no leading digits and give
    // 0.
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto isDigit = [&](qsizetype k) {
        return k < n && text[k] >= u'0' && text[k] <= u'9';
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // The exponent counts only when a digit follows it: "3e2x" reads as 300, but "3e" and "3e+"
    // fall back to 3.
    qsizetype end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype k = i + 1;
        if (k < n && (text[k] == u'+' || text[k] == u'-'))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            end = k;
        }
    }
    bool ok = false;
    const double value = text.first(end).toLatin1().toDouble(&ok);
    // A number too large for a double, such as 1e999, fails the conversion and reads as 0.
    return ok ? value : 0.0;
}

qint64 truncateToInteger(double value) {
    // Beyond the 64-bit range the conversion would be undefined; the nearest end is meant.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // 2^63 itself does not fit in qint64, hence >= here, while -2^63 does fit, hence the strict <
    // below.
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value < -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

// The cell as a date and a time apart, when each is well-formed but together they fall
// into a gap of the local zone; an invalid QDateTime otherwise.
QDateTime skippedLocalTime(const QString& cell) {
    const qsizetype blank = cell.indexOf(u' ');
    if (blank < 0)
        return {};
    const QDate day = QDate::fromString(cell.first(blank), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(cell.sliced(blank + 1), QStringLiteral("HH:mm:ss"));
    // A pair that is valid as local time is no gap and is left to the caller's ordinary parsing.
    if (!day.isValid() || !time.isValid() || QDateTime(day, time).isValid())
        return {};
    return LocalTime::SkippedMoment(day, time);
}

} // namespace

void sbCSVIn::setInFile(const QString& path) {
    mInFile = path;
    Reset();
    ProcessFile();
}

void sbCSVIn::Reset() {
    mHeader.clear();
    mCsvLines.clear();
    // -1 lies below every real column count, so the first row read always replaces it, and until
    // then RowColOK refuses every column.
    mMaxColumnCount = -1;
}

void sbCSVIn::ProcessFile() {
    if (!CSVRecordScanner::handles(mDelimiter)) {
        ProcessFileByLines();
        return;
    }
    // An empty path is an error, whereas a path to a file that does not exist ends quietly with
    // the reader empty.
    if (mInFile.isEmpty())
        throw NilObjectException(QStringLiteral("Nil file"));
    if (!QFileInfo::exists(mInFile))
        return;
    const QString text = CSVFileText::read(mInFile);
    if (CSVSyntax::isBlank(text))
        return;
    // Nothing of the reader changes before the whole file has been read without error.
    CSVRecordScanner::Records records = CSVRecordScanner::scan(text, mDelimiter, mHasHeading);
    // The scan hands back a delimiter it was given unchanged, so this assignment matters only when
    // mDelimiter was empty and the file's text chose one.
    mDelimiter = std::move(records.delimiter);
    mHeader = std::move(records.header);
    mCsvLines = std::move(records.rows);
    mMaxColumnCount = records.maxColumnCount;
}

// The reading step by step, for a delimiter of several characters or one that the walk
// over the whole text does not handle.
void sbCSVIn::ProcessFileByLines() {
    sbMassageText prePass;
    prePass.setInputFile(mInFile);
    const QStringList& lines = prePass.CorrectedLines();
    if (lines.isEmpty())
        return;

    qsizetype first = 0;
    if (mHasHeading) {
        const QString heading = CSVSyntax::trimLine(lines.first(), mDelimiter);
        if (!heading.isEmpty())
            ProcessHeading(heading);
        // The first line is used up as the heading even when trimming leaves nothing of it, so it
        // never turns into a data row.
        first = 1;
    }
    if (first >= lines.size())
        return;

    mCsvLines.reserve(lines.size() - first);
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString& text = lines[i];
        // Blank lines get no row, so row numbers can lag behind the line numbers of the file.
        if (CSVSyntax::isBlank(text))
            continue;
        if (mDelimiter.isEmpty())
            GetDelimiter(CSVSyntax::trimLine(text, {}));
        sbCSVLine line;
        line.setDelimiter(mDelimiter);
        line.setLineIn(text);
        mMaxColumnCount = std::max(mMaxColumnCount, line.NumberColumns());
        mCsvLines.append(std::move(line));
    }
}

void sbCSVIn::ProcessHeading(const QString& line) {
    if (mDelimiter.isEmpty())
        GetDelimiter(line);
    mHeader = CSVSyntax::split(line, mDelimiter);
}

void sbCSVIn::GetDelimiter(const QString& line) {
    mDelimiter = QString(CSVSyntax::chooseDelimiter(line));
}

// Rows may differ in length, so the widest count alone is not enough: with a widest row of 5
// cells, column 4 of a 3-cell row is refused. The row bounds come first because the last test
// indexes mCsvLines.
bool sbCSVIn::RowColOK(qint64 row, qint64 column) const {
    return row >= 0 && row < mCsvLines.size() && column >= 0 && column < mMaxColumnCount &&
           column < mCsvLines[row].NumberColumns();
}

bool sbCSVIn::CellAsBoolean(qint64 row, qint64 column) const {
    if (!RowColOK(row, column))
        return false;
    const QString& cell = mCsvLines[row].Field()[column];
    return cell.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
           cell.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 || cell == QLatin1String("1");
}

// The full form is tried first, then a time skipped by the zone, then a bare date. An empty cell
// inside the data matches none of them and throws, unlike a cell outside the data.
QDateTime sbCSVIn::CellAsDate(qint64 row, qint64 column) const {
    if (!RowColOK(row, column))
        return TotalSeconds::toDateTime(0);
    const QString& cell = mCsvLines[row].Field()[column];
    QDateTime moment = QDateTime::fromString(cell, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (moment.isValid())
        return moment;
    moment = skippedLocalTime(cell);
    if (moment.isValid())
        return moment;
    // At a change at midnight the day begins with the first moment that exists.
    const QDate day = QDate::fromString(cell, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return day.startOfDay();
    throw UnsupportedFormatException(QStringLiteral("\"%1\" is not a date (yyyy-MM-dd HH:mm:ss).").arg(cell));
}

double sbCSVIn::CellAsDouble(qint64 row, qint64 column) const {
    if (!RowColOK(row, column))
        return 0.0;
    return leadingNumber(mCsvLines[row].Field()[column]);
}

qint64 sbCSVIn::CellAsInteger(qint64 row, qint64 column) const {
    if (!RowColOK(row, column))
        return 0;
    // Going through the double means "1e3" gives 1000 and "-2.9" gives -2.
    return truncateToInteger(CellAsDouble(row, column));
}

QString sbCSVIn::CellAsString(qint64 row, qint64 column) const {
    if (!RowColOK(row, column))
        return QString();
    return mCsvLines[row].Field()[column];
}

QStringList sbCSVIn::LineAsArray(qint64 row) const {
    // Asking for column 0 also sends a row without fields down the empty-list path.
    if (!RowColOK(row, 0))
        return {};
    return mCsvLines[row].Field();
}

void sbCSVIn::Sort(qint64 column) {
    if (!RowColOK(0, column))
        return;
    // Only row 0 is known to have the column. A shorter row sorts with an empty key, ahead of
    // every row with text there.
    auto key = [column](const sbCSVLine& line) {
        return column < line.NumberColumns() ? QStringView(line.Field()[column]) : QStringView();
    };
    // Keys compare as text, so "10" comes before "9". Whole rows move, so row numbers obtained
    // before the sort may then mean other rows; the heading is stored apart and stays put.
    std::stable_sort(mCsvLines.begin(), mCsvLines.end(), [&](const sbCSVLine& a, const sbCSVLine& b) {
        return key(a).compare(key(b), Qt::CaseInsensitive) < 0;
    });
}
