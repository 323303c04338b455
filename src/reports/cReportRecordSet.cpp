/*
 * Copies a select's column names and values into plain lists, then answers reads by row and
 * column, both counted from 0. CopyOf fills the lists and the constructor checks their shape. The
 * typed readers all fetch through Value, which checks the range, and then turn NULL into an empty
 * text, an invalid time, 0 or false. The names are kept even when no row is, so columns can be
 * looked up in an empty result.
 */
#include "reports/cReportRecordSet.h"

#include "core/RuntimeException.h"
#include "records/Database.h"
#include "records/SqlDateText.h"

cReportRecordSet::cReportRecordSet(QStringList fieldNames, std::vector<QVariantList> rows)
    : mFieldNames(std::move(fieldNames)), mRows(std::move(rows)) {
    // Value checks a column against the number of names only, so each row must be exactly that
    // wide. The parameters have been moved from by now, hence the members.
    for (const QVariantList& row : mRows)
        if (row.size() != mFieldNames.size())
            throw OutOfBoundsException(QStringLiteral("A report row holds %1 values for %2 columns.")
                                           .arg(row.size())
                                           .arg(mFieldNames.size()));
}

std::shared_ptr<const cReportRecordSet>
cReportRecordSet::CopyOf(RecordSet& rs, const std::function<bool(const RecordSet&)>& keep) {
    rs.CheckThread();
    QStringList names;
    const int count = rs.FieldCount();
    for (int i = 0; i < count; ++i)
        names << rs.FieldName(i + 1); // the record layer counts columns from 1
    std::vector<QVariantList> rows;
    for (; !rs.AfterLastRow(); rs.MoveNext()) {
        // `continue` still runs MoveNext, so a rejected row is passed over. The loop leaves `rs`
        // after its last row.
        if (keep && !keep(rs))
            continue;
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << rs.Value(i + 1);
        rows.push_back(std::move(row));
    }
    return std::make_shared<const cReportRecordSet>(std::move(names), std::move(rows));
}

int cReportRecordSet::FieldIndex(const QString& name) const {
    // When two columns share a name, the first one wins.
    for (int i = 0; i < mFieldNames.size(); ++i)
        if (mFieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int cReportRecordSet::RequiredFieldIndex(const QString& name) const {
    const int index = FieldIndex(name);
    if (index < 0)
        throw KeyNotFoundException(QStringLiteral("The report's data has no column \"%1\".").arg(name));
    return index;
}

// The reference points into this copy and is valid only as long as the copy lives.
const QVariant& cReportRecordSet::Value(int row, int column) const {
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        throw OutOfBoundsException(
            QStringLiteral("No value at row %1, column %2 of the report's data.").arg(row).arg(column));
    return mRows[size_t(row)][column];
}

QString cReportRecordSet::StringValue(int row, int column) const {
    const QVariant& value = Value(row, column);
    return value.isNull() ? QString() : value.toString();
}

QDateTime cReportRecordSet::DateTimeValue(int row, int column) const {
    const QVariant& value = Value(row, column);
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    // A number is turned away here and never reaches the parser as text.
    if (value.metaType().id() != QMetaType::QString && value.metaType().id() != QMetaType::QByteArray)
        return {};
    return SqlDateText::Parse(value.toString());
}

// Text that is not a whole number also gives 0, so BooleanValue reads the text "1" as true but
// "true" as false.
qint64 cReportRecordSet::IntegerValue(int row, int column) const {
    const QVariant& value = Value(row, column);
    return value.isNull() ? 0 : value.toLongLong();
}

bool cReportRecordSet::BooleanValue(int row, int column) const {
    return IntegerValue(row, column) != 0;
}
