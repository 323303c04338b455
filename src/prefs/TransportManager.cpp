/*
 * Converts values to preferences XML and back. On writing, each item builds its own element
 * through the node factories here, and Save copies the result into a fresh document and returns
 * its text. On reading, DecodeTransportableItem unwraps the document and its root, picks a value
 * class by element name and hands the node to that class's constructor. The array constructor
 * calls back into it for each child, so nested values are decoded by recursion.
 */
#include "prefs/TransportManager.h"

#include "core/RuntimeException.h"
#include "prefs/TransportText.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBoolean.h"
#include "prefs/TransportableColor.h"
#include "prefs/TransportableDictionary.h"
#include "prefs/TransportableDouble.h"
#include "prefs/TransportableFolderItem.h"
#include "prefs/TransportableInteger.h"
#include "prefs/TransportableString.h"

#include <QDebug>
#include <QDomDocument>

namespace {
QDomDocument& ScratchDocument() {
    // Per thread: a QDomDocument is not safe to share between threads.
    thread_local QDomDocument doc;
    return doc;
}

bool NameIs(const QDomNode& node, const char* name) {
    return node.nodeName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QDomNode FirstChildOrThrow(const QDomNode& node) {
    QDomNode child = node.firstChild();
    if (child.isNull())
        throw NilObjectException(QStringLiteral("<%1> holds no value element").arg(node.nodeName()));
    return child;
}
} // namespace

QDomElement TransportManager::NewXMLElement(const QString& name) {
    return ScratchDocument().createElement(name);
}

QDomText TransportManager::NewXMLText(const QString& text) {
    return ScratchDocument().createTextNode(text);
}

QDomElement TransportManager::NewTextElement(const QString& name, const QString& text) {
    // Tested before any node is made: the null element tells Save and an enclosing array to leave
    // this entry out and carry on with the rest.
    if (!TransportText::IsXmlText(text)) {
        qWarning().noquote() << "Preferences: a" << name << "value holds characters XML cannot carry";
        return {};
    }
    QDomElement element = NewXMLElement(name);
    element.appendChild(NewXMLText(text));
    return element;
}

bool TransportManager::FirstChildText(const QDomNode& node, QString* text) {
    if (node.isNull())
        throw NilObjectException(QStringLiteral("no XML node to read a value from"));
    // Only the first child is looked at. If it is an element, its nodeValue() is empty and the
    // result is still true.
    const QDomNode child = node.firstChild();
    if (child.isNull())
        return false;
    *text = child.nodeValue();
    return true;
}

QString TransportManager::Save(const TransportableItem* item) {
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("TransportableItem"));
    // A null item still gives a well-formed document, but its root is empty, and
    // DecodeTransportableItem throws NilObjectException when it reads that back.
    if (item) {
        // This element belongs to the scratch document, so a copy is imported below; without the
        // deep flag its text and child entries would be lost.
        const QDomElement element = item->AsXMLElement();
        if (!element.isNull())
            root.appendChild(doc.importNode(element, true));
        else
            qWarning().noquote() << "Preferences: a value of type" << item->Type() << "could not be written";
    }
    doc.appendChild(root);
    // An indent of -1 adds no whitespace, not even line breaks, between the elements.
    return doc.toString(-1);
}

TransportableItemPtr TransportManager::DecodeTransportableItem(const QDomNode& start) {
    // A null start simply means no value, whereas an empty document or root found further down
    // throws.
    if (start.isNull())
        return nullptr;
    QDomNode node = start;
    if (NameIs(node, "#document"))
        node = FirstChildOrThrow(node);
    // The declaration is a node of its own in a parsed document.
    while (node.isProcessingInstruction())
        node = node.nextSibling();
    if (node.isNull())
        throw NilObjectException(QStringLiteral("document without a root element"));
    // Only the first child of the root is decoded; later siblings are ignored.
    if (NameIs(node, "TransportableItem"))
        node = FirstChildOrThrow(node);

    if (NameIs(node, "string"))
        return std::make_shared<TransportableString>(node);
    if (NameIs(node, "integer"))
        return std::make_shared<TransportableInteger>(node);
    if (NameIs(node, "double"))
        return std::make_shared<TransportableDouble>(node);
    if (NameIs(node, "boolean"))
        return std::make_shared<TransportableBoolean>(node);
    if (NameIs(node, "color"))
        return std::make_shared<TransportableColor>(node);
    if (NameIs(node, "array"))
        return std::make_shared<TransportableArray>(node);
    if (NameIs(node, "dictionary"))
        return std::make_shared<TransportableDictionary>(node);
    if (NameIs(node, "file"))
        return std::make_shared<TransportableFolderItem>(node);
    // Text nodes end up here too, as their name is "#text". An array keeps this null as an entry.
    return nullptr;
}
