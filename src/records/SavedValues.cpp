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
            if (const QVariant* value = other.At(i))
                Set(i, *value);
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
    : mTable(std::move(other.mTable)), mValues(std::exchange(other.mValues, nullptr)) {
}

SavedValues& SavedValues::operator=(SavedValues&& other) noexcept {
    if (this != &other) {
        Release();
        mTable = std::move(other.mTable);
        mValues = std::exchange(other.mValues, nullptr);
    }
    return *this;
}

SavedValues::~SavedValues() {
    Release();
}

std::size_t SavedValues::Size() const {
    return mTable ? mTable->aroField.size() : 0;
}

void SavedValues::Allocate() {
    const std::size_t count = Size();
    const std::size_t bytes = count * sizeof(QVariant) + count * sizeof(bool);
    mValues = static_cast<QVariant*>(::operator new(bytes));
    std::fill_n(Kept(), count, false);
}

void SavedValues::Release() noexcept {
    if (!mValues)
        return;
    for (std::size_t i = 0; i < Size(); ++i)
        if (Kept()[i])
            mValues[i].~QVariant();
    ::operator delete(mValues);
    mValues = nullptr;
}

const QVariant* SavedValues::Find(const QString& name) const {
    for (std::size_t i = 0; i < Size(); ++i)
        if (Kept()[i] && mTable->aroField[i].piFieldProperty->Name() == name)
            return mValues + i;
    return nullptr;
}

int SavedValues::Count() const {
    return int(std::count(Kept(), Kept() + Size(), true));
}

} // namespace PXR_ActiveRecord
