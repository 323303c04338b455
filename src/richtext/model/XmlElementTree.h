#pragma once

#include "core/RuntimeException.h"
#include "richtext/model/XmlElement.h"

#include <QString>
#include <QStringView>

#include <functional>

// A text the XML reader refuses: not well-formed, nested too deep, carrying a DTD or an
// entity it cannot resolve, or holding no element at all.
class XmlException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
    QString className() const override { return QStringLiteral("XmlException"); }
};

// The editor's XML text: element trees written and read, and the one form of numbers in
// attribute values.
namespace XmlElementTree {

// Deeper nesting than this is refused as malformed: the editor's own files nest four
// levels, and a hostile clipboard text must not exhaust the stack or the memory.
inline constexpr int kMaxDepth = 256;
// An element with more attributes than this is refused: the editor's elements carry a few
// dozen, and reading many more costs time that grows with their square.
inline constexpr int kMaxAttributes = 1024;

// The tree as XML 1.0 text with its declaration. Characters XML 1.0 cannot hold (controls
// other than tab, line feed and carriage return, lone surrogates, U+FFFE and U+FFFF) are
// dropped from attribute values and text, and characters no XML name may hold become "_"
// in names, so the writer's output always reads back.
QString write(const XmlElement& root);

// The top element of an XML text. Comments and processing instructions are skipped. A long
// value of Base64 characters only (a picture's pixels) is set as Latin-1 text, taken once
// from the text: attribute() gives it as any value, latin1Attribute() as it is held.
// Throws XmlException for a text that is not well-formed, nests deeper than kMaxDepth,
// has an element of more than kMaxAttributes attributes, carries a DTD or an unresolved
// entity, or has no element.
XmlElement read(QStringView text);
// The same for a whole text, which the reader shares rather than copies.
XmlElement read(const QString& text);
// Called with the top element once its attributes are read, before any child.
using RootHandler = std::function<void(const XmlElement& root)>;
// Called with an element (and its parent) as soon as its end tag is read, `depth` 1 for
// a child of the top element; true takes the element out of the tree, its memory with it.
using ElementHandler = std::function<bool(XmlElement& parent, XmlElement& element, qsizetype depth)>;
// Reads as `read` does, handing the elements over as they end, so that a large text is
// never held whole as a tree. The text is checked first: one that `read` refuses is
// refused before any handler is called. Returns what the handler left of the tree.
XmlElement read(const QString& text, const RootHandler& onRoot, const ElementHandler& handler);

// The text with every character XML 1.0 cannot hold removed.
QString xmlSafeText(QStringView text);

// The leading decimal number of a text, read in the C locale whatever the user's locale:
// optional blanks, a sign, digits with an optional fraction and exponent. A text without
// one ("", "x", "NaN") gives 0; a number beyond the range of a double gives the largest
// finite double of its sign, so the result is always finite.
double toNumber(QStringView text);
// toNumber truncated toward zero and held within the range of a 64-bit integer.
qint64 toInteger(QStringView text);
// The shortest decimal text that toNumber reads back to the same double: integral values
// without a fraction or exponent below 10^15, others in general notation. NaN gives "0".
QString fromNumber(double value);

} // namespace XmlElementTree
