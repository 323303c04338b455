/*
 * Holds values by key in two containers that must name the same keys: a list gives the order and a
 * hash gives the lookup. Reading a node goes through setValue, so loaded and assigned entries
 * follow one rule. Writing walks the list and asks each value for its own element, so nested
 * dictionaries are written by recursion.
 */
#include "prefs/TransportableDictionary.h"

#include "core/RuntimeException.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportText.h"

#include <QDebug>
#include <QDomElement>

TransportableDictionary::TransportableDictionary(const QDomNode& node) {
    if (node.isNull())
        throw NilObjectException(QStringLiteral("no XML node to read a dictionary from"));
    for (QDomNode entry = node.firstChild(); !entry.isNull(); entry = entry.nextSibling()) {
        QDomNode keyNode;
        QDomNode valueNode;
        for (QDomNode part = entry.firstChild(); !part.isNull(); part = part.nextSibling()) {
            // The two parts may come in either order, and the tag's letter case does not matter:
            // any child not named "key" is taken as the value.
            if (part.nodeName().compare(QLatin1String("key"), Qt::CaseInsensitive) == 0)
                keyNode = part;
            else
                valueNode = part;
        }
        if (keyNode.isNull())
            throw NilObjectException(QStringLiteral("dictionary entry without a key"));
        // An empty "key" element is how the empty key is written; refusing it would make
        // the whole file unreadable over one entry.
        const QDomNode keyText = keyNode.firstChild();
        const QString key = keyText.isNull() ? QString() : keyText.nodeValue();
        // Entries a=1, b=2, a=3 give the keys a, b with a=3: the repeat changes the value, not the
        // position.
        setValue(key, TransportManager::DecodeTransportableItem(valueNode));
    }
}

QString TransportableDictionary::Key(int index) const {
    if (index < 0 || index >= Count())
        throw OutOfBoundsException(
            QStringLiteral("dictionary position %1 outside 0..%2").arg(index).arg(Count() - 1));
    return mKeys.at(index);
}

void TransportableDictionary::setValue(const QString& key, TransportableItemPtr item) {
    auto it = mValues.find(key);
    // Only a new key is appended, so each key stands in mKeys once; Remove relies on this when it
    // takes out a single occurrence.
    if (it == mValues.end()) {
        mKeys.append(key);
        mValues.insert(key, std::move(item));
    } else {
        *it = std::move(item);
    }
}

void TransportableDictionary::Remove(const QString& key) {
    if (mValues.remove(key))
        mKeys.removeOne(key);
}

QDomElement TransportableDictionary::AsXMLElement() const {
    QDomElement element = TransportManager::NewXMLElement(QStringLiteral("dictionary"));
    for (const QString& key : mKeys) {
        const TransportableItemPtr value = mValues.value(key);
        if (!value)
            continue;
        if (!TransportText::IsXmlText(key)) {
            qWarning().noquote() << "Preferences: entry with key" << key << "is not written";
            continue;
        }
        // The value is converted before "item" is made, so a value that cannot be written leaves
        // no entry with a key alone.
        const QDomElement valueElement = value->AsXMLElement();
        if (valueElement.isNull()) {
            qWarning().noquote() << "Preferences: entry" << key << "is not written";
            continue;
        }
        QDomElement item = TransportManager::NewXMLElement(QStringLiteral("item"));
        QDomElement keyElement = TransportManager::NewXMLElement(QStringLiteral("key"));
        keyElement.appendChild(TransportManager::NewXMLText(key));
        item.appendChild(keyElement);
        item.appendChild(valueElement);
        element.appendChild(item);
    }
    return element;
}
