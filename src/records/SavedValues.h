#pragma once

#include <QString>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <new>

namespace PXR_ActiveRecord {

namespace P {
class TableInfo;
}

// The values of a record's properties as last read from or written to its row. Every
// record of a class is bound to the same table information, so a value is kept at its
// field's position there and the binding is shared instead of a name being stored with
// each value. A place may be empty: a column the record set lacked keeps nothing.
class SavedValues {
public:
    // Every place starts empty.
    explicit SavedValues(std::shared_ptr<const P::TableInfo> table);
    SavedValues(const SavedValues& other);
    SavedValues& operator=(const SavedValues& other);
    SavedValues(SavedValues&& other) noexcept;
    SavedValues& operator=(SavedValues&& other) noexcept;
    ~SavedValues();

    // The binding the positions refer to. It outlives a later registration of the class,
    // so values saved under an older binding are still found by name.
    const P::TableInfo* Table() const { return mTable.get(); }

    void Set(std::size_t field, QVariant&& value) {
        if (Kept()[field]) {
            mValues[field] = std::move(value);
        } else {
            new (mValues + field) QVariant(std::move(value));
            Kept()[field] = true;
        }
    }
    void Set(std::size_t field, const QVariant& value) { Set(field, QVariant(value)); }
    // The value at the field's position; null when that place is empty.
    const QVariant* At(std::size_t field) const { return Kept()[field] ? mValues + field : nullptr; }

    // By property name, for callers that do not know the binding: the value of the first
    // field whose property has that name; null when there is none.
    const QVariant* Find(const QString& name) const;
    QVariant Value(const QString& name) const {
        const QVariant* found = Find(name);
        return found ? *found : QVariant();
    }
    bool Contains(const QString& name) const { return Find(name) != nullptr; }
    // The places that hold a value.
    int Count() const;

private:
    std::size_t Size() const;
    bool* Kept() const { return reinterpret_cast<bool*>(mValues + Size()); }
    void Allocate();
    void Release() noexcept;

    std::shared_ptr<const P::TableInfo> mTable;
    // One block per record, as small as it can be: a place per field, then a flag per
    // field telling whether its place holds a value. Only places that hold one hold a
    // constructed variant (an invalid variant is a value: "no date").
    QVariant* mValues = nullptr;
};

} // namespace PXR_ActiveRecord
