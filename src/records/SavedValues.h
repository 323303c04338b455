#pragma once

#include <QString>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <optional>

namespace PXR_ActiveRecord {

namespace P {
class TableInfo;
}

// The values of a record's properties as last read from or written to its row. Every
// record of a class is bound to the same table information, so a value is kept at its
// field's position there and the binding is shared instead of a name being stored with
// each value. Each value keeps its property's own type (a text as a text, a date as a
// date) in one block per record; no variant or map is made per value. A place may be
// empty: a column the record set lacked keeps nothing.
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

    bool Has(std::size_t field) const { return Kept()[field]; }
    // The slot of the field's value, laid out and typed by the field's property.
    const void* Slot(std::size_t field) const;
    // Empties the field's place and fills it by `make` (slot) -> void, which constructs
    // the value in the slot; the place stays empty when `make` throws.
    template <class Make> void Put(std::size_t field, Make&& make) {
        Clear(field);
        make(SlotMemory(field));
        Kept()[field] = true;
    }

    // By property name, for callers that do not know the binding: the position of the first
    // field whose property has that name and whose place holds a value.
    std::optional<std::size_t> Find(const QString& name) const;
    // The value as a variant (a date holding no date as an empty variant); an empty
    // variant when there is none.
    QVariant Value(const QString& name) const;
    QVariant ValueAt(std::size_t field) const;
    bool Contains(const QString& name) const { return Find(name).has_value(); }
    // The places that hold a value.
    int Count() const;

private:
    std::size_t Size() const;
    void* SlotMemory(std::size_t field) const;
    bool* Kept() const;
    void Clear(std::size_t field) noexcept;
    void Allocate();
    void Release() noexcept;

    std::shared_ptr<const P::TableInfo> mTable;
    // The slots at the offsets the table information gives, then a flag per field telling
    // whether its slot holds a constructed value.
    unsigned char* mBlock = nullptr;
};

} // namespace PXR_ActiveRecord
