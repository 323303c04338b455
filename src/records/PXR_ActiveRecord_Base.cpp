#include "records/PXR_ActiveRecord_Base.h"

#include "core/PXR_Debug.h"
#include "records/Database.h"
#include "records/PXR_ActiveRecord.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/SQLiteDatabase.h"
#include "records/UnreadableRows.h"

namespace PXR_ActiveRecord {

Base::Base() = default;
Base::~Base() = default;

const RecordType& Base::StaticType() {
    static const RecordType type(QStringLiteral("PXR_ActiveRecord.Base"), nullptr, {}, nullptr);
    return type;
}

std::shared_ptr<const P::TableInfo> Base::TableInfo() const {
    return GetTableInfo(Type());
}

namespace {

// This thread's last adapter lookup, as for the table information (see GetTableInfo): every
// save asks for it, and the registry's lock and the name hashing up the class chain showed
// in the cost of a save. Held weakly, so that a removed adapter and its connection are not
// kept open by a thread that no longer asks.
struct LastAdapter {
    const RecordType* type = nullptr;
    quint64 generation = 0;
    std::weak_ptr<DatabaseAdapter> adapter;
};
thread_local LastAdapter lastAdapter;

} // namespace

std::shared_ptr<DatabaseAdapter> Base::GetDatabaseAdapter() const {
    P::Context& context = GetContext();
    const RecordType* type = &Type();
    // Read before the lookup, so that a change made meanwhile makes the result stale.
    const quint64 generation = context.ConnectionAdapter_Generation();
    LastAdapter& last = lastAdapter;
    if (last.type == type && last.generation == generation)
        if (auto adapter = last.adapter.lock())
            return adapter;
    auto adapter = context.ConnectionAdapter_Get(type);
    last = LastAdapter{type, generation, adapter};
    return adapter;
}

Database* Base::Db() const {
    return checked(GetDatabaseAdapter().get(), "database adapter")->Db();
}

QString Base::GetTableName() const {
    return TableInfo()->sTableName;
}

qint64 Base::ID() const {
    const auto info = TableInfo();
    const PropertyInfo* key = checked(info->piPrimaryKey, "primary key");
    // Read as it is where it can be: every save asks whether the record is new.
    if (const void* member = key->Member(*this)) {
        if (key->Kind() == PropertyKind::Int64)
            return *static_cast<const qint64*>(member);
        if (key->Kind() == PropertyKind::Integer)
            return *static_cast<const int*>(member);
    }
    return key->Value(*this).toLongLong();
}

void Base::ID(qint64 value) {
    const auto info = TableInfo();
    checked(info->piPrimaryKey, "primary key")->SetValue(*this, QVariant(value));
}

bool Base::IsNew() const {
    // The saved values are there once the record was read from its row or written to it.
    return !m_dictSavedPropertyValue && ID() < 1;
}

bool Base::IsModified() const {
    return IsRecordModified();
}

const SavedValues* Base::SavedPropertyValues() const {
    return m_dictSavedPropertyValue ? &*m_dictSavedPropertyValue : nullptr;
}

// ---- reading a row ----

void Base::ReadRecord(const RecordSet& recordSet) {
    ReadRecordInto(recordSet, TableInfo(), m_dictSavedPropertyValue);
}

namespace {

// The row's key as the record set holds it; 0 for a class mapped without one.
qint64 KeyOfRow(const RecordSet& recordSet, const P::TableInfo& tableInfo, const std::vector<int>& columns) {
    if (!tableInfo.HasKeyField || columns[tableInfo.KeyField] == 0)
        return 0;
    const int column = columns[tableInfo.KeyField];
    return recordSet.ColumnKind(column) == RecordSet::Kind::Integer ? recordSet.IntegerValue(column)
                                                                    : recordSet.Value(column).toLongLong();
}

bool IsNumberColumn(const P::FieldInfo& field) {
    switch (field.enFieldType()) {
    case DbType::Integer:
    case DbType::SmallInt:
    case DbType::Int64:
    case DbType::Double:
    case DbType::Float:
    case DbType::Decimal:
        return true;
    default:
        return false;
    }
}

struct Unreadable {
    int field = -1;
    QString reason;
};

// Why a member cannot take its column of the current row, checked before any member is
// written, so that a row left out leaves the record as it was; a null reason when every
// member can.
Unreadable UnreadableColumn(const RecordSet& recordSet, const P::TableInfo& tableInfo,
                            const std::vector<int>& columns) {
    for (std::size_t i = 0; i < tableInfo.aroField.size(); ++i) {
        const PropertyKind kind = tableInfo.aroField[i].piFieldProperty->Kind();
        if (kind != PropertyKind::Integer && kind != PropertyKind::Int64)
            continue;
        const int column = columns[i];
        if (column == 0)
            continue;
        const RecordSet::Kind storage = recordSet.ColumnKind(column);
        if (storage == RecordSet::Kind::Integer || storage == RecordSet::Kind::Null)
            continue;
        QString reason = UnreadableInteger(recordSet, column, IsNumberColumn(tableInfo.aroField[i]));
        if (!reason.isNull())
            return {int(i), std::move(reason)};
    }
    return {};
}

// Whether the field that made the row unreadable when it was met before still does.
bool StillUnreadable(const RecordSet& recordSet, const P::TableInfo& tableInfo,
                     const std::vector<int>& columns, int field) {
    if (field < 0 || std::size_t(field) >= tableInfo.aroField.size() || columns[field] == 0)
        return false;
    return !UnreadableInteger(recordSet, columns[field], IsNumberColumn(tableInfo.aroField[field])).isNull();
}

} // namespace

QString Base::FilePath() const {
    const auto* db = dynamic_cast<const SQLiteDatabase*>(Db());
    return db ? db->Path() : QString();
}

bool Base::ReadReadable(const RecordSet& recordSet) {
    const auto info = TableInfo();
    if (UnreadableRows::KnownCount() > 0) {
        // A timer's list meets the same rows again and again: one look at the column that
        // made the row unreadable passes it over.
        const std::vector<int>& columns = recordSet.FieldIndexes(info->ColumnNames);
        const int field =
            UnreadableRows::Known(FilePath(), info->sTableName, KeyOfRow(recordSet, *info, columns));
        if (field >= 0 && StillUnreadable(recordSet, *info, columns, field))
            return false;
    }
    try {
        ReadRecord(recordSet);
        return true;
    } catch (const UnreadableRowException& row) {
        UnreadableRows::Note(FilePath(), UnreadableRow{row.Table(), row.Id(), row.Column(), row.Reason()},
                             row.Field());
        return false;
    }
}

void Base::ReadRecordInto(const RecordSet& recordSet, std::shared_ptr<const P::TableInfo> info,
                          std::optional<SavedValues>& saved) {
    const P::TableInfo& tableInfo = *info;
    SavedValues values(std::move(info));
    const std::vector<int>& columns = recordSet.FieldIndexes(tableInfo.ColumnNames);
    Unreadable unreadable = UnreadableColumn(recordSet, tableInfo, columns);
    if (!unreadable.reason.isNull())
        throw UnreadableRowException(tableInfo.sTableName, KeyOfRow(recordSet, tableInfo, columns),
                                     tableInfo.aroField[unreadable.field].sFieldName, unreadable.field,
                                     std::move(unreadable.reason));
    for (std::size_t i = 0; i < tableInfo.aroField.size(); ++i) {
        const P::FieldInfo& field = tableInfo.aroField[i];
        const int column = columns[i];
        if (column == 0) {
            PXR_Debug::Assert(false,
                              QStringLiteral("A field needed to populate this record wasn't provided: ") +
                                  field.sFieldName);
            continue;
        }
        const bool dateColumn = field.enFieldType() == DbType::Date;
        values.Put(i, [&](void* slot) {
            field.piFieldProperty->ReadColumn(*this, recordSet, column, dateColumn, slot);
        });
    }
    saved = std::move(values);
}

// ---- change tracking ----

bool Base::IsRecordModified() const {
    const auto info = TableInfo();
    const SavedValues* values = SavedPropertyValues();
    // Positions hold only under the binding the values were saved with.
    const bool samePositions = values && values->Table() == info.get();
    for (std::size_t i = 0; i < info->aroField.size(); ++i) {
        const PropertyInfo& property = *info->aroField[i].piFieldProperty;
        std::optional<std::size_t> saved;
        if (samePositions) {
            if (values->Has(i))
                saved = i;
        } else if (values) {
            saved = values->Find(property.Name());
        }
        bool modified;
        if (!saved)
            modified = VariantDiffers(property.Value(*this), QVariant());
        else if (values->Table()->aroField[*saved].piFieldProperty == &property)
            modified = property.DiffersFrom(*this, values->Slot(*saved));
        else
            modified = VariantDiffers(property.Value(*this), values->ValueAt(*saved));
        if (modified)
            return true;
    }
    return false;
}

// ---- copies and comparison ----

std::unique_ptr<Base> Base::Clone() const {
    const auto info = TableInfo();
    std::unique_ptr<Base> copy = Type().CreateInstance();
    if (!copy) {
        PXR_Debug::Assert(false, QStringLiteral("Class does not have a default constructor"));
        return nullptr;
    }
    for (const P::FieldInfo& field : info->aroField) {
        if (field.piFieldProperty == info->piPrimaryKey)
            continue;
        field.piFieldProperty->SetValue(*copy, field.piFieldProperty->Value(*this));
    }
    return copy;
}

int Base::Operator_Compare(const Base* other) const {
    if (!other)
        return 1;
    if (other == this)
        return 0;
    const qint64 mine = ID();
    const qint64 theirs = other->ID();
    if (&Type() == &other->Type() && mine == theirs && !IsNew())
        return 0;
    return mine < theirs ? -1 : 1;
}

} // namespace PXR_ActiveRecord
