#pragma once

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace PXR_ActiveRecord {

// The values of a record's properties as last read from or written to its row, keyed
// by property name. Entries come in the order of the table's fields, so a lookup by the
// field's position almost always hits at once.
class SavedValues {
public:
    void Reserve(std::size_t count) { mEntries.reserve(count); }
    // Adds the value, or replaces the one stored under that name.
    void Insert(const QString& name, const QVariant& value) {
        if (auto* found = FindMutable(name, -1))
            *found = value;
        else
            mEntries.emplace_back(name, value);
    }
    // Adds without looking for an earlier entry; Find returns the first of equal names.
    void Append(const QString& name, QVariant value) { mEntries.emplace_back(name, std::move(value)); }
    // The value under the name, or null when there is none; `hint` is the likely position.
    const QVariant* Find(const QString& name, int hint = -1) const {
        return const_cast<SavedValues*>(this)->FindMutable(name, hint);
    }
    QVariant Value(const QString& name) const {
        const QVariant* found = Find(name);
        return found ? *found : QVariant();
    }
    bool Contains(const QString& name) const { return Find(name) != nullptr; }
    int Count() const { return int(mEntries.size()); }
    const std::vector<std::pair<QString, QVariant>>& Entries() const { return mEntries; }

private:
    QVariant* FindMutable(const QString& name, int hint) {
        if (hint >= 0 && std::size_t(hint) < mEntries.size() && mEntries[hint].first == name)
            return &mEntries[hint].second;
        for (auto& entry : mEntries)
            if (entry.first == name)
                return &entry.second;
        return nullptr;
    }

    std::vector<std::pair<QString, QVariant>> mEntries;
};

} // namespace PXR_ActiveRecord
