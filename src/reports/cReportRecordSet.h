#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class RecordSet;

// The rows of a select, copied whole on the thread that ran it, so that a report build on
// another thread can read them: a record set belongs to its connection's thread and cannot
// leave it. Once made the copy never changes, so any number of threads may read it.
// Columns are found by name without regard to letter case, as a record set finds them.
class cReportRecordSet {
public:
    cReportRecordSet(QStringList fieldNames, std::vector<QVariantList> rows);

    // Reads `rs` from its current row to its end, on the thread that owns it; with `keep`, only
    // the rows it keeps.
    static std::shared_ptr<const cReportRecordSet>
    CopyOf(RecordSet& rs, const std::function<bool(const RecordSet&)>& keep = {});

    int RecordCount() const { return int(mRows.size()); }
    int FieldCount() const { return int(mFieldNames.size()); }
    QString FieldName(int index) const { return mFieldNames.value(index); }
    // -1 when no column has that name.
    int FieldIndex(const QString& name) const;
    // Like FieldIndex, but a missing column ends the build with a message that names it.
    int RequiredFieldIndex(const QString& name) const;

    const QVariant& Value(int row, int column) const;
    // The empty text for NULL.
    QString StringValue(int row, int column) const;
    // Invalid for NULL and for anything that is not a date text of the data file.
    QDateTime DateTimeValue(int row, int column) const;
    qint64 IntegerValue(int row, int column) const;
    bool BooleanValue(int row, int column) const;

private:
    QStringList mFieldNames;
    std::vector<QVariantList> mRows;
};

using cReportRecords = std::shared_ptr<const cReportRecordSet>;
