#include "records/SavedValues.h"

#include "records/PXR_ActiveRecord_RecordType.h"
#include "records/PXR_ActiveRecord_TableInfo.h"

#include <algorithm>
#include <new>
#include <utility>

namespace PXR_ActiveRecord {

SavedValues::SavedValues(std::shared_ptr<const P::TableInfo> table) : mTable(std::move(table)) {
    Allocate();
}

SavedValues::SavedValues(const SavedValues& other) : mTable(other.mTable) {
    Allocate();
    try {
        for (std::size_t i = 0; i < Size(); ++i)
            if (other.Has(i))
                Put(i,
                    [&](void* slot) { mTable->aroField[i].piFieldProperty->CopySlot(slot, other.Slot(i)); });
    } catch (...) {
        Release();
        throw;
    }
}

SavedValues& SavedValues::operator=(const SavedValues& other) {
    if (this != &other)
        *this = SavedValues(other);
    return *this;
}

SavedValues::SavedValues(SavedValues&& other) noexcept
    : mTable(std::move(other.mTable)), mBlock(std::exchange(other.mBlock, nullptr)) {
}

SavedValues& SavedValues::operator=(SavedValues&& other) noexcept {
    if (this != &other) {
        Release();
        mTable = std::move(other.mTable);
        mBlock = std::exchange(other.mBlock, nullptr);
    }
    return *this;
}

SavedValues::~SavedValues() {
    Release();
}

std::size_t SavedValues::Size() const {
    return mTable ? mTable->aroField.size() : 0;
}

const void* SavedValues::Slot(std::size_t field) const {
    return SlotMemory(field);
}

void* SavedValues::SlotMemory(std::size_t field) const {
    return mBlock + mTable->SavedOffsets[field];
}

bool* SavedValues::Kept() const {
    return reinterpret_cast<bool*>(mBlock + (mTable ? mTable->SavedBytes : 0));
}

void SavedValues::Clear(std::size_t field) noexcept {
    if (!Kept()[field])
        return;
    Kept()[field] = false;
    mTable->aroField[field].piFieldProperty->DestroySlot(SlotMemory(field));
}

void SavedValues::Allocate() {
    const std::size_t count = Size();
    const std::size_t bytes = (mTable ? mTable->SavedBytes : 0) + count * sizeof(bool);
    mBlock = static_cast<unsigned char*>(::operator new(bytes));
    std::fill_n(Kept(), count, false);
}

void SavedValues::Release() noexcept {
    if (!mBlock)
        return;
    // Every record ends here, so the table's layout is read once, not once per field.
    const std::size_t count = Size();
    bool* kept = Kept();
    for (std::size_t i = 0; i < count; ++i) {
        if (!kept[i])
            continue;
        kept[i] = false;
        mTable->aroField[i].piFieldProperty->DestroySlot(SlotMemory(i));
    }
    ::operator delete(mBlock);
    mBlock = nullptr;
}

std::optional<std::size_t> SavedValues::Find(const QString& name) const {
    for (std::size_t i = 0; i < Size(); ++i)
        if (Kept()[i] && mTable->aroField[i].piFieldProperty->Name() == name)
            return i;
    return std::nullopt;
}

QVariant SavedValues::ValueAt(std::size_t field) const {
    if (!Has(field))
        return QVariant();
    return mTable->aroField[field].piFieldProperty->SlotValue(Slot(field));
}

QVariant SavedValues::Value(const QString& name) const {
    const std::optional<std::size_t> field = Find(name);
    return field ? ValueAt(*field) : QVariant();
}

int SavedValues::Count() const {
    return int(std::count(Kept(), Kept() + Size(), true));
}

} // namespace PXR_ActiveRecord
