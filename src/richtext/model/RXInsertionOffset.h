#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class RXDocument;
class RXParagraph;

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

    // Stepping through the document's positions, where every paragraph end is one step:
    // position + n and position - n, stopping at the document's first and last positions.
    // The result belongs to what follows exactly when its offset is 0. None when this
    // position's paragraph is missing (an unset position's included).
    std::optional<RXInsertionOffset> operator_add(qint64 n) const;
    std::optional<RXInsertionOffset> operator_addRight(qint64 n) const { return operator_add(n); }
    std::optional<RXInsertionOffset> operator_subtract(qint64 n) const;
    std::optional<RXInsertionOffset> operator_subtractRight(qint64 n) const { return operator_subtract(n); }
    // The signed number of characters from `other` to this position. An empty paragraph
    // counts 1 and the end of any other adds nothing, so this is not the inverse of
    // stepping: the end of a paragraph with text and the next one's start are 0 apart.
    qint64 operator_subtract(const RXInsertionOffset& other) const;
    qint64 operator_subtractRight(const RXInsertionOffset& other) const { return operator_subtract(other); }

    // Makes the position unset: (-1, -1), bias false.
    void clear();
    // Raises a negative paragraph to the first and the offset to 0, with bias true exactly
    // for an offset of 0 or less, then clamps the position into the document (checkOffset).
    void set(qint64 paragraphIndex, qint64 characterOffset);
    // Takes over the other position's numbers and bias, or (0, 0) belonging to what follows
    // when there is none, then clamps (checkOffset).
    void set(const RXInsertionOffset* other);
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
    // Null when the index lies outside the document's paragraphs.
    std::shared_ptr<RXParagraph> getParagraph() const;

    // The queries below that need the position's paragraph throw NilObjectException when it
    // is missing.
    bool isBeginning() const { return paragraph == 0 && offset == 0; }
    // In the last paragraph, at or past its end; the bias takes no part.
    bool isEnd() const;
    // In an empty paragraph the bias tells its beginning (true) from its end (false).
    bool isBeginningOfParagraph() const;
    bool isEndOfParagraph() const;
    // Whether the position starts or ends the composed line that holds it (found with its
    // bias); `atLineStart` tells which.
    bool isBetweenLines() const;
    bool isBetweenLines(bool& atLineStart) const;

    void moveToBeginning();
    void moveToBeginningOfParagraph();
    // The end of the document's last paragraph; nothing without paragraphs.
    void moveToEnd();
    void moveToEndOfParagraph();
    // The start of the next paragraph, or nothing at the last one.
    void moveToNextParagraph();
    // The end (not the start) of the previous paragraph, or nothing at the first one.
    void moveToPreviousParagraph();

    // "(paragraph, offset, True)" or "... False)".
    QString dump() const;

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
