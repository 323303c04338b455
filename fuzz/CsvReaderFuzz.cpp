#include "FuzzTargets.h"

#include "core/RuntimeException.h"
#include "csv/CSVSyntax.h"
#include "csv/sbCSVIn.h"
#include "csv/sbCSVLine.h"
#include "platform/Clock.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace {

// The reader takes a path, so every input becomes a real file, as an import would see it.
QString inputFile(const std::uint8_t* data, std::size_t size) {
    const QString path = FuzzScratchFolder() + QStringLiteral("/input.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        FuzzFail("the scratch file can be written", qPrintable(path));
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

// Empty: the reader detects the delimiter itself.
const QString kDelimiters[] = {QString(), QStringLiteral(","), QStringLiteral("\t"), QStringLiteral(";"),
                               QStringLiteral("|")};

void checkCellsOfRow(const sbCSVIn& reader, qint64 row) {
    const QStringList fields = reader.LineAsArray(row);
    FUZZ_CHECK(!fields.isEmpty());
    FUZZ_CHECK(fields.size() <= reader.MaxColumnCount());
    for (qint64 column = 0; column < fields.size(); ++column) {
        FUZZ_CHECK(reader.CellAsString(row, column) == fields[column]);
        const double number = reader.CellAsDouble(row, column);
        const qint64 whole = reader.CellAsInteger(row, column);
        if (std::isfinite(number) && std::fabs(number) < 9.0e18)
            FUZZ_CHECK(whole == static_cast<qint64>(std::trunc(number)));
        reader.CellAsBoolean(row, column);
        try {
            FUZZ_CHECK(reader.CellAsDate(row, column).isValid());
        } catch (const UnsupportedFormatException&) {
        }
    }
    // Just past the row's last cell: the empty value of each type, never a read past the end.
    const qint64 past = fields.size();
    FUZZ_CHECK(reader.CellAsString(row, past).isEmpty());
    FUZZ_CHECK(reader.CellAsDouble(row, past) == 0.0);
    FUZZ_CHECK(!reader.CellAsBoolean(row, past));
}

// What the writer makes of a read row must read back as the same fields. Fields with
// white space at either end are left out: reading trims it, so they cannot come back.
void checkRowWritesBack(const QStringList& fields, const QString& delimiter) {
    for (const QString& field : fields) {
        if (field != field.trimmed())
            return;
    }
    sbCSVLine out;
    out.setDelimiter(delimiter);
    out.setField(fields);
    sbCSVLine in;
    in.setDelimiter(delimiter);
    in.setLineIn(out.CSVText());
    if (in.Field() != fields)
        FuzzFail("a written row reads back as the same fields", qPrintable(out.CSVText()));
}

void checkOutsideTheData(const sbCSVIn& reader) {
    const qint64 rows = reader.NumberLines();
    const qint64 far = std::numeric_limits<qint64>::max();
    for (const auto& [row, column] :
         {std::pair<qint64, qint64>{-1, 0}, {0, -1}, {rows, 0}, {0, far}, {far, far}}) {
        FUZZ_CHECK(reader.CellAsString(row, column).isEmpty());
        FUZZ_CHECK(reader.CellAsInteger(row, column) == 0);
        FUZZ_CHECK(TotalSeconds::fromDateTime(reader.CellAsDate(row, column)) == 0.0);
    }
    FUZZ_CHECK(reader.LineAsArray(-1).isEmpty());
    FUZZ_CHECK(reader.LineAsArray(rows).isEmpty());
}

void checkSort(sbCSVIn& reader, qint64 column) {
    const qint64 rows = reader.NumberLines();
    reader.Sort(column);
    FUZZ_CHECK(reader.NumberLines() == rows);
    if (column < 0 || rows == 0 || column >= reader.LineAsArray(0).size())
        return;
    for (qint64 row = 1; row < rows; ++row)
        FUZZ_CHECK(reader.CellAsString(row - 1, column)
                       .compare(reader.CellAsString(row, column), Qt::CaseInsensitive) <= 0);
}

// Without quotes the splitter has nothing to interpret: it must cut exactly where a plain
// split cuts.
void checkSplitWithoutQuotes(const QString& text) {
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines.mid(0, 64)) {
        if (line.contains(CSVSyntax::kQuote))
            continue;
        for (const QString& delimiter : kDelimiters) {
            if (delimiter.isEmpty())
                continue;
            FUZZ_CHECK(CSVSyntax::split(line, delimiter) == line.split(delimiter));
        }
        FUZZ_CHECK(CSVSyntax::isBlank(line) == line.trimmed().isEmpty());
    }
}

} // namespace

void FuzzTargets::CsvReader(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return;
    const std::uint8_t settings = data[0];
    const QString path = inputFile(data + 1, size - 1);

    sbCSVIn reader;
    reader.setDelimiter(kDelimiters[settings % 5]);
    reader.setHasHeading(settings & 0x08);
    try {
        reader.setInFile(path);
    } catch (const RuntimeException&) {
        // Unreadable or malformed input is refused whole: nothing of it may be left.
        FUZZ_CHECK(reader.NumberLines() == 0);
        FUZZ_CHECK(!reader.HeaderExists());
        return;
    }
    FUZZ_CHECK(!reader.Delimiter().isEmpty() || reader.NumberLines() == 0);

    const qint64 rows = reader.NumberLines();
    for (qint64 row = 0; row < rows && row < 256; ++row) {
        checkCellsOfRow(reader, row);
        checkRowWritesBack(reader.LineAsArray(row), reader.Delimiter());
    }
    checkOutsideTheData(reader);
    checkSort(reader, (settings >> 4) % 4);
    checkSplitWithoutQuotes(QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
}
