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
    // Takes the paragraph as given and the offset raised to 0, with bias true exactly for an
    // offset of 0 or less, then clamps the position into the document (checkOffset).
    void set(qint64 paragraphIndex, qint64 characterOffset);
    // Clamps into the document: past the last paragraph to its end; in an empty paragraph
    // to its beginning; beyond a paragraph's length + 1 (just after its end, where a
    // whole-paragraph range ends) to that place. A document without paragraphs, or a
    // negative paragraph index, leaves the position as it is.
    void checkOffset();
    // Fits the biases of a range's ends to their places: a start at offset 0 or an end at
    // its paragraph's end belong there; in an empty paragraph the start takes its
    // beginning and the end its end.
    static void setRelativeEndBias(RXInsertionOffset& start, RXInsertionOffset& end);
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
