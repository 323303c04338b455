/*
 * Keeps a list of values in which null entries hold their position. Reading decodes each child
 * node through TransportManager, and writing asks each entry for its element, so nested arrays
 * recurse both ways. Access by index goes through CheckIndex first.
 */
#include "prefs/TransportableArray.h"

#include "core/RuntimeException.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableString.h"

#include <QDebug>
#include <QDomElement>

TransportableArray::TransportableArray(const QDomNode& node) {
    if (node.isNull())
        throw NilObjectException(QStringLiteral("no XML node to read an array from"));
    // An exception from one child, such as a colour with two parts, leaves this constructor and
    // abandons the whole array.
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        mValues.push_back(TransportManager::DecodeTransportableItem(child));
}

void TransportableArray::Append(TransportableItemPtr item) {
    mValues.push_back(std::move(item));
}

void TransportableArray::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw OutOfBoundsException(
            QStringLiteral("array index %1 outside 0..%2").arg(index).arg(Count() - 1));
}

TransportableItemPtr TransportableArray::Item(int index) const {
    // Must come before the cast, which would turn a negative index into a huge one.
    CheckIndex(index);
    return mValues[static_cast<size_t>(index)];
}

void TransportableArray::setItem(int index, TransportableItemPtr item) {
    CheckIndex(index);
    mValues[static_cast<size_t>(index)] = std::move(item);
}

void TransportableArray::Remove(int index) {
    CheckIndex(index);
    mValues.erase(mValues.begin() + index);
}

bool TransportableArray::HasString(const QString& text) const {
    for (const TransportableItemPtr& entry : mValues) {
        // With the entries "a", null, "b", a search for "A" returns true, but a search for "b"
        // throws at the null.
        const TransportableItem& item = *checked(entry.get(), "array entry");
        if (item.Type() == kString &&
            static_cast<const TransportableString&>(item).Value.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QDomElement TransportableArray::AsXMLElement() const {
    QDomElement element = TransportManager::NewXMLElement(QStringLiteral("array"));
    for (size_t i = 0; i < mValues.size(); ++i) {
        const QDomElement child = mValues[i] ? mValues[i]->AsXMLElement() : QDomElement();
        // Skipping closes the gap: "a", null, "b" is written as two elements, so "b" moves from
        // index 2 to 1 when read back.
        if (child.isNull()) {
            qWarning().noquote() << "Preferences: array entry" << i << "is not written";
            continue;
        }
        element.appendChild(child);
    }
    return element;
}
