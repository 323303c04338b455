#pragma once

#include "prefs/TransportableItem.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QDomNode;

// Values by key (letter case counts): element "dictionary" with one "item" per entry,
// each holding a "key" element and the value's element. Keys enumerate in the order in
// which they were first set.
class TransportableDictionary final : public TransportableItem {
public:
    TransportableDictionary() = default;
    // Throws NilObjectException for an entry without a "key"; an empty "key" is the empty
    // key. An entry whose value element is unknown gives the key with a null value; a key
    // seen again replaces the earlier value.
    explicit TransportableDictionary(const QDomNode& node);

    int Count() const { return static_cast<int>(mKeys.size()); }
    bool HasKey(const QString& key) const { return mValues.contains(key); }
    // The key at a 0-based position; OutOfBoundsException outside 0..Count()-1.
    QString Key(int index) const;
    // Null for an absent key.
    TransportableItemPtr Value(const QString& key) const { return mValues.value(key); }
    // Adds the key or replaces its value; a null value is stored too.
    void setValue(const QString& key, TransportableItemPtr item);
    // Drops the key and its value; nothing happens for an absent key.
    void Remove(const QString& key);

    // Entries with a null value, or with a key or value XML cannot carry, are left out (the
    // last two logged).
    QDomElement AsXMLElement() const override;
    int Type() const override { return kDictionary; }

private:
    QStringList mKeys;
    QHash<QString, TransportableItemPtr> mValues;
};
