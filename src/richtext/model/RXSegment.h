#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

class IRichTextControl;
class RXParagraph;

// A range of a document copied out as paragraphs: the first and last cut to the range,
// those between whole. The copies belong to no document.
class RXSegment {
public:
    // Appends a copy of the whole paragraph; a missing paragraph throws NilObjectException.
    void addParagraph(RXParagraph* paragraph);
    // Appends a copy of characters `from` to `to` (from 1, both included).
    void addParagraph(RXParagraph* paragraph, qint64 from, qint64 to);
    qint64 getNumberOfParagraphs() const { return qint64(items.size()); }
    // Null outside 0 .. getNumberOfParagraphs() - 1.
    std::shared_ptr<RXParagraph> getParagraph(qint64 index) const;
    // Binds every copy, and its items, to the control.
    void setParent(IRichTextControl* parent);

    std::vector<std::shared_ptr<RXParagraph>> items;
};
