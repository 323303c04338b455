/*
 * Builds the TableInfo that ties a record class to a database table, from the table's schema rows
 * and the class's properties. MapTableInfo drives the work: it passes each schema row to
 * MapFieldInfo, which pairs the column with a property by name and settles its types, or drops it.
 * Once the field list is complete, the SQL texts and the layout of saved values are derived from
 * it, so both refer to fields by their index in aroField. Changing that list afterwards would
 * leave statements, indexes and offsets out of step.
 */
#include "records/PXR_ActiveRecord_TableInfo.h"

#include "core/PXR_Debug.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/SQLiteDatabase.h"

#include <QStringList>

namespace PXR_ActiveRecord {

namespace {

// The order matters: the first prefix that fits a property decides nothing by itself,
// but a property qualifies only when what stands before the column name is one of these.
const QStringList& allowedPrefixes() {
    // No entry is empty, so a property spelled exactly like its column does not qualify; it needs
    // one of these prefixes in front.
    static const QStringList prefixes = {
        QStringLiteral("m_"),  QStringLiteral("m_id"), QStringLiteral("i"), QStringLiteral("s"),
        QStringLiteral("dtm"), QStringLiteral("dt"),   QStringLiteral("b"), QStringLiteral("d"),
        QStringLiteral("v"),   QStringLiteral("pict"),
    };
    return prefixes;
}

// The last field among `names` (letter case ignored) of the current schema row; 0 when none.
int lastFieldNamed(const RecordSet& row, std::initializer_list<QLatin1String> names) {
    // Field positions start at 1, which leaves 0 free to mean "none".
    int found = 0;
    const int count = row.FieldCount();
    for (int i = 1; i <= count; ++i) {
        const QString name = row.FieldName(i);
        for (QLatin1String candidate : names)
            if (name.compare(candidate, Qt::CaseInsensitive) == 0)
                found = i;
    }
    return found;
}

// Statement texts exactly as the record layer has always written them, blanks included:
// "INSERT INTO t (a,b)  VALUES  (?,?)", "UPDATE t SET  a=?,b=?  WHERE k=?".
void BuildRecordStatements(P::TableInfo& info) {
    // These lists and InsertFields grow together, so the n-th "?" of the INSERT takes its value
    // from the field at InsertFields[n].
    QStringList columns, marks, assignments;
    std::optional<std::size_t> keyField;
    for (std::size_t i = 0; i < info.aroField.size(); ++i) {
        const P::FieldInfo& field = info.aroField[i];
        // The key is neither inserted nor assigned; it serves only in the WHERE condition.
        if (field.bPrimaryKey) {
            keyField = i;
            continue;
        }
        columns.append(field.sFieldName);
        marks.append(QStringLiteral("?"));
        assignments.append(field.sFieldName + QStringLiteral("=?"));
        info.InsertFields.push_back(i);
    }
    // UPDATE binds the same values in the same order and then the key for its WHERE. With fields k
    // (key), a, b, InsertFields is {1, 2} and UpdateFields is {1, 2, 0}.
    info.UpdateFields = info.InsertFields;
    if (keyField)
        info.UpdateFields.push_back(*keyField);
    info.HasKeyField = keyField.has_value();
    // 0 is also a valid index, so HasKeyField has to be tested before KeyField is used.
    info.KeyField = keyField.value_or(0);
    // The leading blank is needed by DELETE and SELECT, which append this directly; in UPDATE the
    // join adds a second one.
    const QString keyCondition = QStringLiteral(" WHERE ") + info.sPrimaryKey + QStringLiteral("=?");
    info.InsertSQL = QStringList{QStringLiteral("INSERT INTO ") + info.sTableName,
                                 QStringLiteral("(") + columns.join(QLatin1Char(',')) + QStringLiteral(")"),
                                 QStringLiteral(" VALUES "),
                                 QStringLiteral("(") + marks.join(QLatin1Char(',')) + QStringLiteral(")")}
                         .join(QLatin1Char(' '));
    info.UpdateSQL = QStringList{QStringLiteral("UPDATE ") + info.sTableName + QStringLiteral(" SET "),
                                 assignments.join(QLatin1Char(',')), keyCondition}
                         .join(QLatin1Char(' '));
    info.DeleteSQL = QStringLiteral("DELETE FROM ") + info.sTableName + keyCondition;
    info.SelectSQL = QStringLiteral("SELECT * FROM ") + info.sTableName + keyCondition;
}

// Each slot starts on an 8-byte boundary, which every saved type accepts.
void LayOutSavedValues(P::TableInfo& info) {
    // Sizes are rounded up to a multiple of 8: slots of 4, 16 and 1 bytes get offsets 0, 8 and 24,
    // and SavedBytes becomes 32.
    std::size_t offset = 0;
    for (const P::FieldInfo& field : info.aroField) {
        info.SavedOffsets.push_back(offset);
        offset += (field.piFieldProperty->SlotSize() + 7) & ~std::size_t(7);
    }
    info.SavedBytes = offset;
}

} // namespace

// Codes not listed become Integer, including the 0 that FieldType gives when the schema row has no
// type field.
DbType DbTypeFromSchemaCode(qint64 code) {
    switch (code) {
    case 2:
        return DbType::SmallInt;
    case 5:
        return DbType::Text;
    case 6:
        return DbType::Float;
    case 7:
        return DbType::Double;
    case 8:
        return DbType::Date;
    case 9:
        return DbType::Time;
    case 10:
        return DbType::Timestamp;
    case 12:
        return DbType::Boolean;
    case 13:
        return DbType::Decimal;
    case 14:
        return DbType::Binary;
    case 19:
        return DbType::Int64;
    default:
        return DbType::Integer;
    }
}

// Dates and times are bound as text, and Decimal shares the 64-bit integer binding.
qint64 SQLiteBindType(DbType type) {
    switch (type) {
    case DbType::Integer:
    case DbType::SmallInt:
        return BindType::Integer;
    case DbType::Double:
    case DbType::Float:
        return BindType::Double;
    case DbType::Date:
    case DbType::Time:
    case DbType::Timestamp:
    case DbType::Text:
        return BindType::Text;
    case DbType::Boolean:
        return BindType::Boolean;
    case DbType::Binary:
        return BindType::Blob;
    case DbType::Int64:
    case DbType::Decimal:
        return BindType::Int64;
    }
    return BindType::Integer;
}

// The type must be stored first, because SetDBType derives iDbType from it.
void P::FieldInfo::enFieldType(DbType type) {
    menFieldType = type;
    SetDBType();
}

void P::FieldInfo::SetDBType() {
    // The bind type follows the connection every record class shares.
    auto adapter = GetContext().ConnectionAdapter_Get(&Base::StaticType());
    checked(adapter.get(), "database adapter");
    // With any other database iDbType keeps the value it had.
    if (dynamic_cast<SQLiteDatabase*>(adapter->Db()))
        iDbType = SQLiteBindType(menFieldType);
}

QString ColumnName(const RecordSet& row) {
    const int index = lastFieldNamed(row, {QLatin1String("ColumnName"), QLatin1String("Column_Name")});
    return index ? row.StringValue(index) : QStringLiteral("unknown");
}

qint64 FieldType(const RecordSet& row) {
    const int index = lastFieldNamed(row, {QLatin1String("FieldType"), QLatin1String("Data_Type")});
    return index ? row.IntegerValue(index) : 0;
}

// Here the first matching field decides, unlike lastFieldNamed; a row without one counts as not
// primary.
bool Field_IsPrimary(const RecordSet& row) {
    const int count = row.FieldCount();
    for (int i = 1; i <= count; ++i)
        if (row.FieldName(i).compare(QLatin1String("IsPrimary"), Qt::CaseInsensitive) == 0)
            return row.BooleanValue(i);
    return false;
}

// Compares the end of the property name with the column and then checks what is left in front. For
// column "Name", "sName" leaves "s" and fits, while "CustomerName" leaves "Customer" and does not.
// The first fit in Properties() order wins.
const PropertyInfo* FindFieldProperty(const RecordType& recordType, const QString& columnName) {
    for (const PropertyInfo* property : recordType.Properties()) {
        const QString& name = property->Name();
        if (name.size() < columnName.size())
            continue;
        // Cannot go negative, since shorter names were skipped above.
        const qsizetype prefixLength = name.size() - columnName.size();
        if (QStringView(name).mid(prefixLength).compare(columnName, Qt::CaseInsensitive) != 0)
            continue;
        const QStringView prefix = QStringView(name).left(prefixLength);
        for (const QString& allowed : allowedPrefixes())
            if (prefix.compare(allowed, Qt::CaseInsensitive) == 0)
                return property;
    }
    return nullptr;
}

std::optional<P::FieldInfo> MapFieldInfo(const RecordType& recordType, const RecordSet& row,
                                         const QList<FieldOpt>& options) {
    const QString column = ColumnName(row);
    // Searched from the back, so the last option given for a column decides: a later entry without
    // Exclude overrides an earlier one that excludes it.
    for (auto it = options.crbegin(); it != options.crend(); ++it) {
        if (it->FieldName.compare(column, Qt::CaseInsensitive) == 0) {
            if (it->Exclude)
                return std::nullopt;
            break;
        }
    }
    const DbType type = DbTypeFromSchemaCode(FieldType(row));
    const PropertyInfo* property = FindFieldProperty(recordType, column);
    // An excluded column is dropped silently, but one without a property is reported before being
    // left out.
    if (!property) {
        PXR_Debug::Assert(false, QStringLiteral("No property for field ") + recordType.FullName() +
                                     QStringLiteral(".") + column);
        return std::nullopt;
    }
    P::FieldInfo field(column, property);
    field.enFieldType(type);
    if (Field_IsPrimary(row))
        field.bPrimaryKey = true;
    return field;
}

std::shared_ptr<P::TableInfo> MapTableInfo(Database& connection, const QString& tableName,
                                           const RecordType& recordType, const QList<FieldOpt>& options,
                                           bool allowNoPrimaryKey) {
    auto info = std::make_shared<P::TableInfo>();
    // Only a pointer is kept, so the record type has to outlive the table info.
    info->tyClass = &recordType;
    if (auto* sqlite = dynamic_cast<SQLiteDatabase*>(&connection))
        info->FailedStatementsLeaveNothing = sqlite->FailedStatementsLeaveNothing();
    RecordSet schema = connection.FieldSchema(tableName);
    // A schema result without rows is taken to mean that the table does not exist.
    PXR_Debug::Assert(!schema.AfterLastRow(), QStringLiteral("Table not found: ") + tableName);
    for (; !schema.AfterLastRow(); schema.MoveNext()) {
        std::optional<P::FieldInfo> field = MapFieldInfo(recordType, schema, options);
        if (!field)
            continue;
        // Has to happen before the field is moved into aroField below. If several columns are
        // primary the last one stays, matching the choice of KeyField in BuildRecordStatements.
        if (field->bPrimaryKey) {
            info->sPrimaryKey = field->sFieldName;
            info->piPrimaryKey = field->piFieldProperty;
        }
        info->ColumnNames.append(field->sFieldName);
        info->aroField.push_back(std::move(*field));
    }
    // The name is set only from mapped fields, so a key column that was excluded or has no
    // property counts as missing too.
    if (!allowNoPrimaryKey)
        PXR_Debug::Assert(!info->sPrimaryKey.isEmpty(),
                          QStringLiteral("The table needs to have a primary key"));
    // The statements embed the table name and the key name, so both must be set before they are
    // built.
    info->sTableName = tableName;
    BuildRecordStatements(*info);
    LayOutSavedValues(*info);
    return info;
}

} // namespace PXR_ActiveRecord
