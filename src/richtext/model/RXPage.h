#pragma once

#include "richtext/model/RXBase.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class IRichTextControl;
class QPainter;
class RXInsertionPoint;
class RXParagraph;
class RXParagraphProxy;

// One page of the document: the paragraph parts on it, top to bottom. A part added to the
// page takes the page's number; the page's own number is its place in the document's
// page list.
class RXPage : public RXBase {
public:
    // A missing control throws NilObjectException.
    explicit RXPage(IRichTextControl* control);
    ~RXPage() override;

    qint64 getAbsolutePage() const { return absolutePage; }
    // The parts already on the page keep the number they were given.
    void setAbsolutePage(qint64 page) { absolutePage = page; }

    // A new part holding every line of the paragraph, appended.
    void addParagraph(RXParagraph* paragraph, double composePosition);
    // Appends the part and gives it this page's number.
    void addParagraph(const std::shared_ptr<RXParagraphProxy>& proxy);
    // Empties the page; the parts are not told.
    void clear() { paragraphs.clear(); }
    // Null outside 0 .. getParagraphCount() - 1.
    std::shared_ptr<RXParagraphProxy> getParagraph(qint64 index) const;
    qint64 getParagraphCount() const { return qint64(paragraphs.size()); }
    // Detaches the part at the index from its paragraph and this page; nothing outside the
    // list.
    void removeParagraph(qint64 index);
    // Takes the first part with that id out of the list; nothing when none has it.
    void removeProxy(qint64 id);
    // Checks every part.
    void audit() override;

    // Draws every part one below the other from the top margin (plus y outside page
    // view), each but the first with its paragraph's space before. The parts place
    // themselves across; x is the page's own place and not used by them.
    void drawNormalViewMode(QPainter* g, RXDocument* document, qint64 x, qint64 y, const RXInsertionPoint* caret);
    void drawPageViewMode(QPainter* g, RXDocument* document, qint64 x, qint64 y, const RXInsertionPoint* caret,
                          bool printing, double printScale);

    // The first part, in order, that holds the page point (vertically only when asked).
    std::shared_ptr<RXParagraphProxy> findParagraph(qint64 x, qint64 y, double scale, bool verticalOnly) const;
    // Above the first part / below the last; false on an empty page.
    bool isPointBeforeParagraphs(qint64 y) const;
    bool isPointAfterParagraphs(qint64 y) const;
    // Puts the document's caret at the start of the page's first part, or at the end of
    // its last (one character before a line end that the paragraph continues after).
    void setInsertionPointToEnd(bool atStart);

    // Puts the parts one below the other from the top margin at the display scale, each
    // with its paragraph's space before but the first; the content's height.
    double computePositions();

private:
    qint64 absolutePage = 0;
    // The parts, top to bottom; the paragraphs hold them too.
    std::vector<std::shared_ptr<RXParagraphProxy>> paragraphs;
};
