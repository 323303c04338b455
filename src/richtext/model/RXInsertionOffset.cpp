/*
 * Builds, copies, orders, unsets and prints caret positions from their plain numbers, without
 * measuring them against the document's paragraphs. A negative paragraph marks a position as
 * unset, a state the numeric constructor cannot produce because it raises negatives to 0.
 */
#include "richtext/model/RXInsertionOffset.h"

#include <algorithm>

RXInsertionOffset::RXInsertionOffset(RXDocument* doc) : doc(doc) {
}

RXInsertionOffset::RXInsertionOffset(RXDocument* doc, qint64 paragraph, qint64 offset, bool bias)
    : paragraph(std::max<qint64>(paragraph, 0)), offset(std::max<qint64>(offset, 0)), bias(bias), doc(doc) {
}

RXInsertionOffset RXInsertionOffset::clone() const {
    return RXInsertionOffset(doc, paragraph, offset, bias);
}

void RXInsertionOffset::copy(const RXInsertionOffset& other) {
    paragraph = other.paragraph;
    offset = other.offset;
    bias = other.bias;
}

int RXInsertionOffset::operator_compare(const RXInsertionOffset* other) const {
    // An unset operand answers -1 whichever side it stands on, so sorting or searching by this
    // comparison needs positions that are set.
    if (!other || paragraph < 0 || other->paragraph < 0)
        return -1;
    if (paragraph != other->paragraph)
        return paragraph > other->paragraph ? 1 : -1;
    if (offset != other->offset)
        return offset > other->offset ? 1 : -1;
    return 0;
}

void RXInsertionOffset::clear() {
    paragraph = -1;
    offset = -1;
    bias = false;
}

QString RXInsertionOffset::dump() const {
    return QStringLiteral("(%1, %2, %3)")
        .arg(paragraph)
        .arg(offset)
        .arg(bias ? QStringLiteral("True") : QStringLiteral("False"));
}
