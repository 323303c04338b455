#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// Turns the text of a preferences document into a DOM tree the value readers can walk.
//
// The tree is built from the stream reader's tokens rather than by QDomDocument's own
// parser, because that parser drops every text made only of whitespace - including a
// string value of blanks. Here whitespace-only text is kept inside the elements that hold
// text ("string", "key" and the other scalars) and dropped everywhere else, so layout
// whitespace of a hand-edited file never reaches the container readers as a child.
// Comments and processing instructions are dropped; adjacent text and CDATA become one
// text node. No external entity or external DTD is ever fetched.
namespace PrefsXmlReader {
// Deeper nesting than this is rejected instead of being decoded recursively.
constexpr int kMaxDepth = 256;

// The text of a preferences file's bytes, read as UTF-8. A byte that is not UTF-8 costs
// no more than the text it stands in: within the text of a value it becomes U+FFFD, and
// within markup (between "<" and ">") or outside the root element it is dropped, so that
// a stray byte in a tag name does not make the whole file malformed. `damaged` tells whether any byte was invalid.
// A byte order mark at the start is skipped.
QString DecodeUtf8(const QByteArray& bytes, bool* damaged = nullptr);

// The document, or a null document when the text is not well-formed XML (the reason
// in `error` when given).
QDomDocument Parse(const QString& text, QString* error = nullptr);
} // namespace PrefsXmlReader
