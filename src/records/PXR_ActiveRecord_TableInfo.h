#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Database;
class RecordSet;

namespace PXR_ActiveRecord {

class PropertyInfo;
class RecordType;

// Column types of the record layer.
enum class DbType : qint64 {
    Integer = 0,
    SmallInt = 1,
    Double = 2,
    Date = 3,
    Time = 4,
    Timestamp = 5,
    Boolean = 6,
    Binary = 7,
    Text = 8,
    Int64 = 9,
    Float = 10,
    Decimal = 11,
};

// A per-column option of a registration; nothing in the program passes one.
struct FieldOpt {
    QString FieldName;
    bool Exclude = false;
};

namespace P {

// One mapped column: the column, the property that holds it, its types.
class FieldInfo {
public:
    FieldInfo(QString columnName, const PropertyInfo* property)
        : piFieldProperty(property), sFieldName(std::move(columnName)) {}

    bool IsKey() const { return bForeignKey || bPrimaryKey; }

    DbType enFieldType() const { return menFieldType; }
    // Stores the type and derives the bind type from it.
    void enFieldType(DbType type);

    bool bForeignKey = false;
    bool bPrimaryKey = false;
    qint64 iDbType = 0;
    const PropertyInfo* piFieldProperty = nullptr;
    QString sFieldName;

private:
    void SetDBType();
    DbType menFieldType = DbType::Integer;
};

// The binding of one record class to one table.
class TableInfo {
public:
    std::vector<FieldInfo> aroField;
    const PropertyInfo* piPrimaryKey = nullptr;
    QString sPrimaryKey;
    QString sTableName;
    const RecordType* tyClass = nullptr;
    // The column names of aroField in order; record sets resolve their positions once.
    QStringList ColumnNames;
    // Where each field's saved value lies in a record's block of saved values, and the
    // size of the slots together (see SavedValues).
    std::vector<std::size_t> SavedOffsets;
    std::size_t SavedBytes = 0;

    // The record statements, made once at registration (see DatabaseAdapter), and the
    // positions in aroField of the fields each binds, in placeholder order.
    QString InsertSQL;
    QString UpdateSQL;
    QString DeleteSQL;
    QString SelectSQL;
    std::vector<std::size_t> InsertFields;
    std::vector<std::size_t> UpdateFields; // the key field last, for the WHERE clause
    bool HasKeyField = false;
    std::size_t KeyField = 0; // its position in aroField, when HasKeyField
    // The data file, when the class was registered, let a failed statement keep none of
    // its work (see SQLiteDatabase::FailedStatementsLeaveNothing).
    bool FailedStatementsLeaveNothing = false;
};

} // namespace P

DbType DbTypeFromSchemaCode(qint64 code);
// The SQLite bind type of a column type.
qint64 SQLiteBindType(DbType type);

std::shared_ptr<P::TableInfo> MapTableInfo(Database& connection, const QString& tableName,
                                           const RecordType& recordType, const QList<FieldOpt>& options,
                                           bool allowNoPrimaryKey);
std::optional<P::FieldInfo> MapFieldInfo(const RecordType& recordType, const RecordSet& row,
                                         const QList<FieldOpt>& options);
const PropertyInfo* FindFieldProperty(const RecordType& recordType, const QString& columnName);

// Readers of the current row of a field schema.
QString ColumnName(const RecordSet& row);
qint64 FieldType(const RecordSet& row);
bool Field_IsPrimary(const RecordSet& row);

} // namespace PXR_ActiveRecord
