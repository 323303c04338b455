#pragma once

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

// The document, or a null document when the text is not well-formed XML (the reason
// in `error` when given).
QDomDocument Parse(const QString& text, QString* error = nullptr);
} // namespace PrefsXmlReader
