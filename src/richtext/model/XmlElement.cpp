/*
 * Implements a tree node that owns its children and keeps attribute values in two lists. Each
 * attribute has an entry in the ordered list; one set as Latin-1 has an empty value there, and its
 * bytes stand in a second list under the same name. Setting and removing keep the two lists in
 * step, and reading falls back to the bytes when the ordered value is empty.
 */
#include "richtext/model/XmlElement.h"

XmlElement::XmlElement(QString name) : mName(std::move(name)) {
}

// Copies the whole subtree, one nested constructor call per level, so the depth of the tree costs
// stack here.
XmlElement::XmlElement(const XmlElement& other)
    : mName(other.mName), mAttributes(other.mAttributes), mText(other.mText),
      mLatin1Values(other.mLatin1Values) {
    mChildren.reserve(other.mChildren.size());
    for (const auto& child : other.mChildren)
        mChildren.push_back(std::make_unique<XmlElement>(*child));
}

XmlElement& XmlElement::operator=(const XmlElement& other) {
    if (this != &other) {
        // The copy is complete before the old children go, so assigning an element from one of its
        // own descendants works.
        XmlElement copy(other);
        *this = std::move(copy);
    }
    return *this;
}

XmlElement::~XmlElement() {
    // A deep tree read from outside would otherwise unwind one destructor frame per level;
    // the reader caps the depth, but trees built in code have no such cap.
    std::vector<std::unique_ptr<XmlElement>> pending = std::move(mChildren);
    while (!pending.empty()) {
        std::unique_ptr<XmlElement> node = std::move(pending.back());
        pending.pop_back();
        for (auto& grandChild : node->mChildren)
            pending.push_back(std::move(grandChild));
        // The moved-from pointers are null. Left in place, they would be taken up by the node's
        // own destructor, which would dereference them.
        node->mChildren.clear();
    }
}

bool XmlElement::hasName(QStringView name) const {
    return QStringView(mName).compare(name, Qt::CaseInsensitive) == 0;
}

void XmlElement::setAttribute(const QString& name, const QString& value) {
    // Bytes set earlier under this name go first, or an empty new value would still read as the
    // old bytes.
    if (!mLatin1Values.isEmpty())
        mLatin1Values.removeIf([&name](const auto& entry) { return entry.first == name; });
    for (auto& attribute : mAttributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    mAttributes.append({name, value});
}

void XmlElement::setLatin1Attribute(const QString& name, const QByteArray& value) {
    // This must come before the append, since setAttribute drops the name's bytes. Setting "a" to
    // "xyz" leaves ("a", "") in one list and ("a", "xyz") in the other.
    setAttribute(name, QString());
    mLatin1Values.append({name, value});
}

const QByteArray* XmlElement::latin1Attribute(QStringView name) const {
    for (const auto& [key, value] : mLatin1Values) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

void XmlElement::removeLastChild() {
    if (!mChildren.empty())
        mChildren.pop_back();
}

void XmlElement::clearChild(qsizetype index) {
    // The emptied child keeps its slot, so childCount and the other indexes stay the same.
    if (index >= 0 && index < childCount())
        *mChildren[size_t(index)] = XmlElement();
}

QString XmlElement::attribute(QStringView name) const {
    for (const auto& attribute : mAttributes) {
        if (attribute.first == name) {
            const QByteArray* latin1 = attribute.second.isEmpty() ? latin1Attribute(name) : nullptr;
            // Each call converts the bytes into a new string.
            return latin1 ? QString::fromLatin1(*latin1) : attribute.second;
        }
    }
    return {};
}

bool XmlElement::hasAttribute(QStringView name) const {
    for (const auto& attribute : mAttributes) {
        if (attribute.first == name)
            return true;
    }
    return false;
}

void XmlElement::removeAttribute(QStringView name) {
    mAttributes.removeIf([name](const Attribute& attribute) { return attribute.first == name; });
    mLatin1Values.removeIf([name](const auto& entry) { return entry.first == name; });
}

XmlElement& XmlElement::appendChild(const QString& name) {
    mChildren.push_back(std::make_unique<XmlElement>(name));
    return *mChildren.back();
}

XmlElement& XmlElement::appendChild(XmlElement child) {
    mChildren.push_back(std::make_unique<XmlElement>(std::move(child)));
    return *mChildren.back();
}

XmlElement* XmlElement::child(qsizetype index) {
    if (index < 0 || index >= childCount())
        return nullptr;
    return mChildren[size_t(index)].get();
}

const XmlElement* XmlElement::child(qsizetype index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return mChildren[size_t(index)].get();
}

const XmlElement* XmlElement::firstChild(QStringView name) const {
    for (const auto& child : mChildren) {
        if (child->hasName(name))
            return child.get();
    }
    return nullptr;
}
