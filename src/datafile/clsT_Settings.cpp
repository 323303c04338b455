/*
 * Keeps named settings as texts, one value for a name at a location, and converts them to and from
 * booleans, integers and doubles. A getter goes through ReadOrStore, which returns the stored text
 * or inserts the default as a new row, so reading a setting can write to the data file. A setter
 * turns its value into text and goes through Store, which updates the row that Lookup finds or
 * inserts one. The text functions hold the storage format: what the writing side produces, the
 * reading side must go on accepting, since existing files hold it.
 */
#include "datafile/clsT_Settings.h"

#include "core/modGlobals_text.h"
#include "datafile/DataFileSchema.h"
#include "datafile/gDataFile.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "records/UnreadableRows.h"

#include <QByteArray>
#include <QVariant>

#include <cmath>
#include <limits>
#include <optional>

namespace gDataFile {

namespace {

const QString kLookupSql = QStringLiteral("SELECT settings_id, VarValue FROM t_settings WHERE VarName = ? "
                                          "AND Location = ? ORDER BY settings_id LIMIT 1");
const QString kInsertSql =
    QStringLiteral("INSERT INTO t_settings (VarName, VarValue, isTest, Location) VALUES (?, ?, ?, ?)");
// Changes the value alone, so the row keeps its test mark. Going by id means that of two rows with
// the same name and location the one changed is the one Lookup reads.
const QString kUpdateSql = QStringLiteral("UPDATE t_settings SET VarValue = ? WHERE settings_id = ?");
const QString kCountSql = QStringLiteral("SELECT COUNT(*) FROM t_settings");
// Rows of the same name at different locations come in no settled order.
const QString kListSql = QStringLiteral("SELECT * FROM t_settings ORDER BY VarName");
// The test mark of every row this class inserts: a text, not the record layer's 0.
const QString kInsertedTestMark = QStringLiteral("False");

SQLiteDatabase& Connection() {
    return *checked(gDB().get(), "data file connection");
}

// The id goes along with the text so that Store can update exactly the row that was looked up.
struct StoredValue {
    qint64 id = 0;
    QString text;
};

// The first row of the name at the location: the one with the lowest id, when a foreign
// writer left two.
std::optional<StoredValue> Lookup(const QString& name, const QString& location) {
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(Connection(), kLookupSql, {name, location});
    if (rs.AfterLastRow())
        return std::nullopt;
    return StoredValue{rs.IntegerValue(1), rs.StringValue(2)};
}

// A failed statement shows in the connection's error state, which has to be asked before another
// statement runs on it.
void Execute(const QString& sql, const QVariantList& values) {
    SQLiteDatabase& db = Connection();
    db.SQLExecute(sql, values);
    if (db.Error())
        throw PXR_Database::DatabaseException(db, sql);
}

void Store(const QString& name, const QString& location, const QString& text) {
    if (const std::optional<StoredValue> row = Lookup(name, location))
        Execute(kUpdateSql, {text, row->id});
    else
        Execute(kInsertSql, {name, text, kInsertedTestMark, location});
}

// The stored text, or the default's text stored as a new row (nullopt then).
std::optional<QString> ReadOrStore(const QString& name, const QString& location, const QString& defaultText) {
    if (const std::optional<StoredValue> row = Lookup(name, location))
        return row->text;
    Execute(kInsertSql, {name, defaultText, kInsertedTestMark, location});
    return std::nullopt;
}

// Takes ASCII digits only. QChar::isDigit would also accept the digits of other scripts, which the
// Latin-1 conversion in DoubleFromText cannot carry.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// ---- value texts ----

QString clsT_Settings::BooleanText(bool value) {
    return modGlobals::ToString(value);
}

QString clsT_Settings::IntegerText(qint64 value) {
    return modGlobals::ToString(value);
}

// Keeps one decimal and drops a zero before the point: 12 becomes "12.0", 3.14159 becomes "3.1",
// 0.5 becomes ".5" and -0.5 becomes "-.5".
QString clsT_Settings::DoubleText(double value) {
    // QString::number formats in the C locale whatever the program's locale is.
    QString text = QString::number(value, 'f', 1);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

bool clsT_Settings::BooleanFromText(const QString& text) {
    return modGlobals::cBool(QVariant(text));
}

double clsT_Settings::DoubleFromText(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    qsizetype end = i;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
        end = i;
    }
    // Digits on either side of the point count, so ".5" and "5." are numbers while "-" and "." are
    // not.
    if (digits == 0)
        return 0.0;
    // An exponent counts only when digits follow it: "12e" is 12.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        // A second index looks ahead, so that the end stays before the "e" unless the exponent
        // proves complete. "3e+2x" moves it past the 2 and gives 300.
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        const qsizetype expStart = j;
        while (j < n && IsDigit(text[j]))
            ++j;
        if (j > expStart)
            end = j;
    }
    QByteArray number = text.mid(start, end - start).toLatin1();
    // The scan takes in a point with no digits after it, so "12." is cut to "12" before it is
    // converted.
    if (number.endsWith('.'))
        number.chop(1);
    bool ok = false;
    // QByteArray::toDouble reads the C locale's form only.
    const double value = number.toDouble(&ok);
    // A number too large for a double comes back as infinity with ok false. Keeping it lets
    // IntegerFromText hold "1e999" at the largest integer; without this test it would read as 0.
    if (ok || std::isinf(value))
        return value;
    return 0.0;
}

// Cuts the fraction off toward zero, so "7.9" gives 7 and "-7.9" gives -7. An exponent works too:
// "1e3" gives 1000.
qint64 clsT_Settings::IntegerFromText(const QString& text) {
    const double value = std::trunc(DoubleFromText(text));
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it is held at the limit.
    constexpr double kLimit = 9223372036854775808.0;
    // Converting a double outside the 64-bit range is undefined in C++, so the limits are tested
    // before the cast. The tests differ because 2^63 is one more than the largest qint64, while
    // -2^63 is exactly the smallest and may pass.
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value < -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

// ---- accessors ----

bool clsT_Settings::BooleanValue(const QString& name, const QString& location, bool defaultValue) {
    const std::optional<QString> text = ReadOrStore(name, location, BooleanText(defaultValue));
    return text ? BooleanFromText(*text) : defaultValue;
}

qint64 clsT_Settings::IntegerValue(const QString& name, const QString& location, qint64 defaultValue) {
    const std::optional<QString> text = ReadOrStore(name, location, IntegerText(defaultValue));
    return text ? IntegerFromText(*text) : defaultValue;
}

double clsT_Settings::DoubleValue(const QString& name, const QString& location, double defaultValue) {
    // The default comes back as given the first time, although the row keeps its rounded text.
    const std::optional<QString> text = ReadOrStore(name, location, DoubleText(defaultValue));
    // With a default of 2.71828 and no row, the first call returns 2.71828 and stores "2.7"; later
    // calls return 2.7.
    return text ? DoubleFromText(*text) : defaultValue;
}

QString clsT_Settings::StringValue(const QString& name, const QString& location,
                                   const QString& defaultValue) {
    const std::optional<QString> text = ReadOrStore(name, location, defaultValue);
    // What counts is whether a row was found, not whether its text is empty: a stored empty string
    // is returned as it is and does not bring back the default.
    return text ? *text : defaultValue;
}

void clsT_Settings::setBooleanValue(const QString& name, const QString& location, bool value) {
    Store(name, location, BooleanText(value));
}

void clsT_Settings::setIntegerValue(const QString& name, const QString& location, qint64 value) {
    Store(name, location, IntegerText(value));
}

// The value is rounded to one decimal on its way into the row: after 3.14159 is set, DoubleValue
// returns 3.1.
void clsT_Settings::setDoubleValue(const QString& name, const QString& location, double value) {
    Store(name, location, DoubleText(value));
}

void clsT_Settings::setStringValue(const QString& name, const QString& location, const QString& value) {
    Store(name, location, value);
}

void clsT_Settings::CreateTable() {
    Schema::CreateSettings(Connection());
}

qint64 clsT_Settings::Count() {
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(Connection(), kCountSql);
    return rs.AfterLastRow() ? 0 : rs.IntegerValue(1);
}

QList<std::shared_ptr<clsT_Settings>> clsT_Settings::List() {
    QList<std::shared_ptr<clsT_Settings>> rows;
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(Connection(), kListSql);
    for (; !rs.AfterLastRow(); rs.MoveNext()) {
        auto row = std::make_shared<clsT_Settings>();
        // A row that cannot be read is left out, so the list can be shorter than Count says.
        if (row->ReadReadable(rs))
            rows.append(std::move(row));
    }
    PXR_ActiveRecord::UnreadableRows::Tell();
    return rows;
}

} // namespace gDataFile
