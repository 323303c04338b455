#pragma once

#include "prefs/TransportableItem.h"

#include <QString>

#include <vector>

class QDomNode;

// An ordered list of values, null entries included: element "array" with one child
// element per entry.
class TransportableArray final : public TransportableItem {
public:
    TransportableArray() = default;
    // Every child becomes an entry; a child that is no known value becomes a null entry.
    explicit TransportableArray(const QDomNode& node);

    void Append(TransportableItemPtr item);
    int Count() const { return static_cast<int>(mValues.size()); }
    // The entry at a 0-based index; OutOfBoundsException outside 0..Count()-1, as for
    // setItem and Remove.
    TransportableItemPtr Item(int index) const;
    void setItem(int index, TransportableItemPtr item);
    void Remove(int index);
    // Whether a string entry equals the text, letter case ignored. Throws
    // NilObjectException when it reaches a null entry before a match.
    bool HasString(const QString& text) const;

    // Null entries cannot be written: they are left out (and logged).
    QDomElement AsXMLElement() const override;
    int Type() const override { return kArray; }

private:
    void CheckIndex(int index) const;

    std::vector<TransportableItemPtr> mValues;
};
