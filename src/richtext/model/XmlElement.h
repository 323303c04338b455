#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

// One element of the editor's XML: a name, attributes in the order they were set, child
// elements and the element's own character data. Documents, paragraphs, items and styles
// build these and the tree writes and reads them (XmlElementTree); nothing else of XML
// (comments, processing instructions, DTDs) is kept.
//
// Children are held by the element, each at a stable address: a reference returned by
// appendChild stays valid while its parent lives, however many children follow.
class XmlElement {
public:
    using Attribute = std::pair<QString, QString>;

    explicit XmlElement(QString name = {});
    XmlElement(const XmlElement& other);
    XmlElement& operator=(const XmlElement& other);
    XmlElement(XmlElement&&) noexcept = default;
    XmlElement& operator=(XmlElement&&) noexcept = default;
    ~XmlElement();

    const QString& name() const { return mName; }
    void setName(const QString& name) { mName = name; }
    // Element names are compared without regard to case wherever the editor reads them.
    bool hasName(QStringView name) const;

    // Sets an attribute: a new name goes after those set before, an existing one keeps its
    // place and takes the new value. Attribute names are compared exactly.
    void setAttribute(const QString& name, const QString& value);
    // The value, or the empty text when the attribute is absent.
    QString attribute(QStringView name) const;
    bool hasAttribute(QStringView name) const;
    void removeAttribute(QStringView name);
    // Every attribute in order; one set as Latin-1 text is listed with an empty value.
    const QList<Attribute>& attributes() const { return mAttributes; }
    // Sets an attribute to Latin-1 text that is shared, not copied: a picture's pixel text
    // runs to hundreds of megabytes, and the writer takes it from its one copy. attribute()
    // gives it as it gives any value.
    void setLatin1Attribute(const QString& name, const QByteArray& value);
    // The Latin-1 text set for that attribute (by the program, or by the reader for a long
    // Base64 value), or null.
    const QByteArray* latin1Attribute(QStringView name) const;

    // Appends a new empty child and returns it.
    XmlElement& appendChild(const QString& name);
    // Appends a copy (or the moved value) of an element and returns the child.
    XmlElement& appendChild(XmlElement child);
    qsizetype childCount() const { return qsizetype(mChildren.size()); }
    // The child at `index` (0 .. childCount() - 1); null outside that range.
    XmlElement* child(qsizetype index);
    const XmlElement* child(qsizetype index) const;
    // Empties the child at `index` (its name, attributes, children and text go) once it has
    // been read, so that its memory goes before the rest of the tree is read.
    void clearChild(qsizetype index);
    // Takes the last child out, its memory with it; nothing without children.
    void removeLastChild();
    // The first child with that name (without regard to case), or null.
    const XmlElement* firstChild(QStringView name) const;

    // The element's own character data, all its runs of text joined in order.
    const QString& text() const { return mText; }
    void setText(const QString& text) { mText = text; }
    void appendText(QStringView text) { mText += text; }

private:
    QString mName;
    QList<Attribute> mAttributes;
    std::vector<std::unique_ptr<XmlElement>> mChildren;
    QString mText;
    // The values of the attributes set as Latin-1, by name; rarely more than one.
    QList<std::pair<QString, QByteArray>> mLatin1Values;
};
