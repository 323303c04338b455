#pragma once

#include <memory>

class QDomElement;

// A preference value that travels to and from the preferences file as one XML element.
// Every kind can also be built from the element it writes (a constructor taking the node).
class TransportableItem {
public:
    // Type codes; they are part of the store's contract (getters compare them).
    static constexpr int kString = 1;
    static constexpr int kInteger = 2;
    static constexpr int kDouble = 3;
    static constexpr int kBoolean = 4;
    static constexpr int kArray = 5;
    static constexpr int kDictionary = 6;
    static constexpr int kColor = 7;
    static constexpr int kFolderItem = 8;

    virtual ~TransportableItem() = default;

    // The value as a new element of its own name, made in the transport scratch document.
    // A null element when the value cannot be written (the caller skips it); never throws.
    virtual QDomElement AsXMLElement() const = 0;
    virtual int Type() const = 0;
};

// Values are shared: one value object may sit in several containers.
using TransportableItemPtr = std::shared_ptr<TransportableItem>;
