#pragma once

#include <QtGlobal>

class RXDocument;

// A caret position in a rich-text document: the paragraph's index, the number of that
// paragraph's characters before the caret, and the side of a line boundary the position
// belongs to. Holders keep their own copies (clone), so a position changed by one never
// moves another.
class RXInsertionOffset {
public:
    // Bound to the document at (0, 0), belonging to what follows.
    explicit RXInsertionOffset(RXDocument* doc);
    // Negative numbers count as 0; nothing is checked against the document.
    RXInsertionOffset(RXDocument* doc, qint64 paragraph, qint64 offset, bool bias);

    // A new position with this one's document, numbers and bias, made by the numeric
    // constructor (so an unset position's clone is (0, 0)).
    RXInsertionOffset clone() const;
    // Takes over paragraph, offset and bias of the other position, not its document.
    void copy(const RXInsertionOffset& other);
    // -1, 0 or 1 by paragraph, then offset; the bias takes no part. A missing or unset
    // operand answers -1, so an unset position equals nothing, itself included.
    int operator_compare(const RXInsertionOffset* other) const;

    // Makes the position unset: (-1, -1), bias false.
    void clear();
    bool isSet() const { return paragraph >= 0; }

    RXDocument* getDocument() const { return doc; }

    // Index of the paragraph in the document (0 = first); -1 while unset.
    qint64 paragraph = 0;
    // Characters of that paragraph before the position; -1 while unset.
    qint64 offset = 0;
    // True: the position belongs to what follows it (the start of the later line at a
    // soft line break; the beginning of an empty paragraph).
    bool bias = true;

private:
    // A back reference: a position never keeps its document alive.
    RXDocument* doc = nullptr;
};
