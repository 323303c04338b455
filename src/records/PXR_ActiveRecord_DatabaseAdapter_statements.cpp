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
    RaiseOnError(db, QString());
    const qint64 key = GetLastInsertID();
    checked(info->piPrimaryKey, "primary key");
    written.Put(info->KeyField, [&](void* slot) {
        info->aroField[info->KeyField].piFieldProperty->SaveVariant(slot, QVariant(key));
    });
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
    // The row is found by its key whatever that is: another program may have stored 0 or less,
    // which a value of the row is written as NULL.
    BindId(statement, int(info->UpdateFields.size()) - 1, record.ID());
    statement.SQLExecute();
    RaiseOnError(db, QString());
    saved = std::move(written);
}

void DatabaseAdapter::DeleteRecord(Base& record) {
    const auto info = tableInfoOf(record);
    Database& db = Connection();
    PreparedStatement statement = db.Prepare(info->DeleteSQL);
    BindId(statement, 0, record.ID());
    statement.SQLExecute();
    RaiseOnError(db, QString());
}

RecordSet DatabaseAdapter::SelectRecord(const Base& record, qint64 key) {
    const auto info = tableInfoOf(record);
    Database& db = Connection();
    PreparedStatement statement = db.Prepare(info->SelectSQL);
    BindId(statement, 0, key);
    RecordSet rs = statement.SQLSelect();
    RaiseOnError(db, QString());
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

namespace {

// The slot of the field's value as last read or written; null when there is none. Saved
// values of an earlier binding are found by the property's name.
const void* savedSlot(const Base& record, const P::TableInfo& info, std::size_t field) {
    const SavedValues* before = record.SavedPropertyValues();
    if (!before)
        return nullptr;
    const PropertyInfo& property = *info.aroField[field].piFieldProperty;
    std::optional<std::size_t> place;
    if (before->Table() == &info)
        place = before->Has(field) ? std::optional<std::size_t>(field) : std::nullopt;
    else
        place = before->Find(property.Name());
    if (!place || before->Table()->aroField[*place].piFieldProperty != &property)
        return nullptr;
    return before->Slot(*place);
}

// The text an unchanged date was read from, when writing the date would give another one;
// null otherwise.
QString keptDateText(const Base& record, const P::TableInfo& info, std::size_t field) {
    const void* slot = savedSlot(record, info, field);
    return slot ? info.aroField[field].piFieldProperty->KeptText(record, slot) : QString();
}

// The bytes an unchanged text was read from, when writing the text would give others; null
// otherwise.
QByteArray keptTextBytes(const Base& record, const P::TableInfo& info, std::size_t field) {
    const void* slot = savedSlot(record, info, field);
    return slot ? info.aroField[field].piFieldProperty->KeptBytes(record, slot) : QByteArray();
}

// The number or blob an unchanged date was read from; an empty variant otherwise.
QVariant keptDateValue(const Base& record, const P::TableInfo& info, std::size_t field) {
    const void* slot = savedSlot(record, info, field);
    return slot ? info.aroField[field].piFieldProperty->KeptValue(record, slot) : QVariant();
}

// Binds a kept number or blob in its own storage class.
void bindKeptValue(PreparedStatement& statement, int position, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
        statement.BindInt64(position, value.toLongLong());
        break;
    case QMetaType::Double:
        statement.BindDouble(position, value.toDouble());
        break;
    default:
        statement.BindBlob(position, value.toByteArray());
        break;
    }
}

} // namespace

namespace {

// The text a date is written as; a null text when its year does not fit.
QString dateTextToWrite(const Base& record, const P::TableInfo& info, std::size_t field,
                        const QDateTime& date, QString& keptText) {
    const P::FieldInfo& fieldInfo = info.aroField[field];
    if (fieldInfo.piFieldProperty->Kind() == PropertyKind::Date)
        keptText = keptDateText(record, info, field);
    QString text = !keptText.isNull()                        ? keptText
                   : fieldInfo.enFieldType() == DbType::Date ? SqlDateText::DateText(date)
                                                             : SqlDateText::DateTimeText(date);
    // Four digits hold no other year; written anyway, the text would name another date or
    // none that reads back.
    if (text.isNull())
        throw DatabaseException(QStringLiteral("The date of column ") + fieldInfo.sFieldName +
                                    QStringLiteral(" lies outside the years 1 to 9999 and cannot be stored."),
                                QString());
    return text;
}

bool isNoDouble(double value) {
    // NaN is no number to store; SQLite would turn it into NULL unasked.
    return value == kNoValueDouble || qIsNaN(value);
}

// Binds the member as it is, for the usual pairs of member and column, where a variant would
// only be made to be taken apart again. False when the value must go through the variant
// binding; then nothing was bound.
bool bindMember(PreparedStatement& statement, int position, const Base& record, const P::TableInfo& info,
                std::size_t field, int bindType, KeptColumn& kept) {
    const P::FieldInfo& fieldInfo = info.aroField[field];
    const PropertyInfo& property = *fieldInfo.piFieldProperty;
    if (fieldInfo.IsKey())
        return false;
    const void* member = property.Member(record);
    if (!member)
        return false;
    switch (property.Kind()) {
    case PropertyKind::String:
        if (bindType != BindType::Text)
            return false;
        statement.BindText(position, *static_cast<const QString*>(member));
        return true;
    case PropertyKind::Int64:
    case PropertyKind::Integer:
        if (bindType != BindType::Integer && bindType != BindType::Int64)
            return false;
        statement.BindInt64(position, property.Kind() == PropertyKind::Int64
                                          ? *static_cast<const qint64*>(member)
                                          : *static_cast<const int*>(member));
        return true;
    case PropertyKind::Double: {
        const double value = *static_cast<const double*>(member);
        if (isNoDouble(value))
            statement.BindNull(position);
        else if (bindType == BindType::Double)
            statement.BindDouble(position, value);
        else
            return false;
        return true;
    }
    case PropertyKind::Boolean:
        if (bindType != BindType::Boolean)
            return false;
        statement.BindInt64(position, *static_cast<const bool*>(member) ? 1 : 0);
        return true;
    case PropertyKind::Date: {
        const QDateTime& date = *static_cast<const QDateTime*>(member);
        // The date goes in as text whatever the column's bind type says.
        if (date.isValid())
            statement.BindText(position, dateTextToWrite(record, info, field, date, kept.dateText));
        else if (!(kept.dateText = keptDateText(record, info, field)).isNull())
            statement.BindText(position, kept.dateText);
        else
            statement.BindNull(position);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

SavedValues DatabaseAdapter::BindValues(PreparedStatement& statement, const Base& record,
                                        const std::shared_ptr<const P::TableInfo>& info,
                                        const std::vector<std::size_t>& fields) {
    SavedValues written(info);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const P::FieldInfo& field = info->aroField[fields[i]];
        const int position = int(i);
        const PropertyInfo& property = *field.piFieldProperty;
        int bindType = int(field.iDbType);
        if (property.Kind() == PropertyKind::Int64 && field.enFieldType() == DbType::Text)
            bindType = BindType::Int64AsText;
        KeptColumn kept;
        // A text read from bytes it would not write back goes back as those bytes while it
        // is unchanged, whatever the column's type: an update of another column must not
        // rewrite it.
        if (property.Kind() == PropertyKind::String && !field.IsKey())
            kept.textBytes = keptTextBytes(record, *info, fields[i]);
        // Likewise a number or a blob that a date column held: a date goes in as text, or as
        // NULL when it is none, which would change the column's storage class or lose it.
        if (property.Kind() == PropertyKind::Date && !field.IsKey())
            kept.dateValue = keptDateValue(record, *info, fields[i]);
        if (!kept.textBytes.isNull()) {
            statement.BindUtf8(position, kept.textBytes);
        } else if (kept.dateValue.isValid()) {
            bindKeptValue(statement, position, kept.dateValue);
        } else if (!bindMember(statement, position, record, *info, fields[i], bindType, kept)) {
            const QVariant value = property.Value(record);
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
                    const QString text = dateTextToWrite(record, *info, fields[i], date, kept.dateText);
                    statement.BindType(position, BindType::Text);
                    statement.Bind(position, text);
                }
            } else if (property.Kind() == PropertyKind::Double && isNoDouble(value.toDouble())) {
                bindNull();
            } else {
                statement.Bind(position, value);
            }
        }
        written.Put(fields[i], [&](void* slot) { property.SaveCurrent(record, slot, kept); });
    }
    return written;
}

} // namespace PXR_ActiveRecord
