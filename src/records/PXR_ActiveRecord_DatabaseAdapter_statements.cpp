// The statements that read and write one record's row, and their value binding.

#include "records/PXR_ActiveRecord.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/PXR_ActiveRecord_TableInfo.h"
#include "records/SqlDateText.h"

namespace PXR_ActiveRecord {

namespace {

std::shared_ptr<const P::TableInfo> tableInfoOf(const Base& record) {
    return GetTableInfo(record.Type());
}

} // namespace

qint64 DatabaseAdapter::InsertRecord(Base& record, std::optional<SavedValues>& saved) {
    const auto info = tableInfoOf(record);
    Database& db = Connection();
    PreparedStatement statement = db.Prepare(info->InsertSQL);
    SavedValues written = BindValues(statement, record, info, info->InsertFields);
    statement.SQLExecute();
    RaiseOnError(db, info->InsertSQL);
    const qint64 key = GetLastInsertID();
    checked(info->piPrimaryKey, "primary key");
    written.Set(info->KeyField, QVariant(key));
    saved = std::move(written);
    return key;
}

void DatabaseAdapter::UpdateRecord(Base& record, std::optional<SavedValues>& saved) {
    const auto info = tableInfoOf(record);
    Database& db = Connection();
    PreparedStatement statement = db.Prepare(info->UpdateSQL);
    if (!info->HasKeyField)
        throw NilObjectException(QStringLiteral("Nil primary key"));
    SavedValues written = BindValues(statement, record, info, info->UpdateFields);
    statement.SQLExecute();
    RaiseOnError(db, info->UpdateSQL);
    saved = std::move(written);
}

void DatabaseAdapter::DeleteRecord(Base& record) {
    const auto info = tableInfoOf(record);
    Database& db = Connection();
    PreparedStatement statement = db.Prepare(info->DeleteSQL);
    BindId(statement, 0, record.ID());
    statement.SQLExecute();
    RaiseOnError(db, info->DeleteSQL);
}

RecordSet DatabaseAdapter::SelectRecord(const Base& record, qint64 key) {
    const auto info = tableInfoOf(record);
    Database& db = Connection();
    PreparedStatement statement = db.Prepare(info->SelectSQL);
    BindId(statement, 0, key);
    RecordSet rs = statement.SQLSelect();
    RaiseOnError(db, info->SelectSQL);
    return rs;
}

RecordSet DatabaseAdapter::SelectList(const QString& tableName, const ConstantSql& condition,
                                      const QVariantList& values, const ConstantSql& order) {
    CheckTableName(tableName);
    QString sql = QStringLiteral("SELECT * FROM ") + tableName + QStringLiteral(" ");
    if (!condition.IsEmpty())
        sql += QStringLiteral("WHERE ") + condition.ToString();
    if (!order.IsEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.ToString();
    sql += QStringLiteral(";");
    return SQLSelect(sql, values);
}

void DatabaseAdapter::BindId(PreparedStatement& statement, int position, qint64 key) {
    if (IsSQLite())
        statement.BindType(position, BindType::Int64);
    statement.Bind(position, QVariant(key));
}

void DatabaseAdapter::BindNull(PreparedStatement& statement, int position) {
    if (IsSQLite())
        statement.BindType(position, BindType::Null);
}

SavedValues DatabaseAdapter::BindValues(PreparedStatement& statement, const Base& record,
                                        const std::shared_ptr<const P::TableInfo>& info,
                                        const std::vector<std::size_t>& fields) {
    SavedValues written(info);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const P::FieldInfo& field = info->aroField[fields[i]];
        const int position = int(i);
        const PropertyInfo& property = *field.piFieldProperty;
        int bindType = int(field.iDbType);
        const QVariant value = property.Value(record);
        if (property.Kind() == PropertyKind::Int64 && field.enFieldType() == DbType::Text)
            bindType = BindType::Int64AsText;
        statement.BindType(position, bindType);

        const auto bindNull = [&] {
            BindNull(statement, position);
            statement.Bind(position, QVariant());
        };
        const bool isDate =
            property.Kind() == PropertyKind::Date ||
            (property.Kind() == PropertyKind::Variant && value.typeId() == QMetaType::QDateTime);
        if (field.IsKey() && value.toLongLong() <= 0) {
            bindNull();
        } else if (isDate) {
            const QDateTime date = value.toDateTime();
            if (!date.isValid()) {
                bindNull();
            } else {
                // The date goes in as text whatever the column's bind type says.
                statement.BindType(position, BindType::Text);
                if (field.enFieldType() == DbType::Date)
                    statement.Bind(position, SqlDateText::DateText(date));
                else
                    statement.Bind(position, SqlDateText::DateTimeText(date));
            }
        } else if (property.Kind() == PropertyKind::Double && value.toDouble() == kNoValueDouble) {
            bindNull();
        } else {
            statement.Bind(position, value);
        }
        written.Set(fields[i], value);
    }
    return written;
}

} // namespace PXR_ActiveRecord
