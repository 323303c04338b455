#pragma once

#include "richtext/model/RXBase.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class IRichTextControl;
class QImage;
class QPainter;
class RXInsertionPoint;
class RXParagraph;
class RXParagraphProxy;
class RXPicture;

// One page of the document: the paragraph parts on it, top to bottom. A part added to the
// page takes the page's number; the page's own number is its place in the document's
// page list. Outside page view the one page holds every paragraph, so vertical look-ups go
// through checkpoints: the height of every block of 25 parts.
class RXPage : public RXBase {
public:
    // A missing control throws NilObjectException.
    explicit RXPage(IRichTextControl* control);
    // Lets go of the parts; they keep their paragraphs.
    ~RXPage() override;

    qint64 getAbsolutePage() const { return absolutePage; }
    // The parts already on the page keep the number they were given.
    void setAbsolutePage(qint64 page) { absolutePage = page; }

    // A new part holding every line of the paragraph, appended.
    void addParagraph(RXParagraph* paragraph, double composePosition);
    // Appends the part and gives it this page's number.
    void addParagraph(const std::shared_ptr<RXParagraphProxy>& proxy);
    // Puts the parts in at the index, in their order, and gives them this page's number.
    void insertParagraphs(qint64 index, const std::vector<std::shared_ptr<RXParagraphProxy>>& parts);
    // Empties the page; the parts are not told.
    void clear() {
        paragraphs.clear();
        gatheredRemovals.clear();
    }
    // Null outside 0 .. getParagraphCount() - 1.
    std::shared_ptr<RXParagraphProxy> getParagraph(qint64 index) const;
    qint64 getParagraphCount() const { return qint64(paragraphs.size()); }
    // Detaches the part at the index from its paragraph and takes it off this page, once:
    // the part after it stays. Nothing outside the list.
    void removeParagraph(qint64 index);
    // The lines of every part.
    qint64 getPageLineCount() const;
    // The id of the first part's first line; -1 without one.
    qint64 getFirstLineId() const;
    bool containsPicture(const RXPicture* picture) const;
    // Where the first part holding the picture drew it; false and (0, 0) when none holds it.
    bool findPictureCoordinates(const RXPicture* picture, qint64& x, qint64& y) const;
    // Every part's paragraph is marked for recomposition; the band of the last normal-view
    // drawing only, with the second.
    void markAllParagraphsDirty();
    void markVisibleNormalModeParagraphsDirty();
    // Takes the first part with that id out of the list; nothing when none has it. While
    // removals are gathered, the id is only noted.
    void removeProxy(qint64 id);
    // From here on removals are noted, and applyRemovals takes them off in one pass: one
    // by one, each would search and shift the list.
    void gatherRemovals() { gathering = true; }
    // Takes off every part noted since gatherRemovals, as one removal after the other would,
    // and removes the next ones at once again.
    void applyRemovals();
    // Checks every part.
    void audit() override;

    // --- Drawing ---
    // Places the drawn page picture on g at (x, y) in page view, shrunk by a zoom below 1;
    // in the other views fills g with the page colour and places it at (x, 0), stretched
    // over g below 1.
    void drawPage(QPainter* g, const QImage& picture, qint64 x, qint64 y, double scale);
    // Draws the page into the document's clipping page (the seven-shade border on g first
    // when the display moved), with the host's page events around its parts and the margin
    // guide, then places it at (x, y). Printing draws straight onto g at `printScale`,
    // without border, guide or clipping page. A clipping page too large to make leaves the
    // page undrawn.
    void drawPageViewMode(QPainter* g, RXDocument* document, qint64 x, qint64 y, const RXInsertionPoint* caret,
                          bool printing, double printScale);
    // Draws the parts in view (y is where the page's top lies on the display: 0, or above
    // it when scrolled) and two more into the clipping page, records them as the visible
    // band, and places the picture at (x, 0).
    void drawNormalViewMode(QPainter* g, RXDocument* document, qint64 x, qint64 y, const RXInsertionPoint* caret);

    // The part that holds the page point (vertically only when asked): in page view any of
    // them; otherwise the visible band first, then outward from it toward the point.
    std::shared_ptr<RXParagraphProxy> findParagraph(qint64 x, qint64 y, double scale, bool verticalOnly) const;
    // Above the first part / below the last; false on an empty page.
    bool isPointBeforeParagraphs(qint64 y) const;
    bool isPointAfterParagraphs(qint64 y) const;
    // Puts the document's caret at the start of the page's first part, or at the end of
    // its last (one character before a line end that the paragraph continues after).
    void setInsertionPointToEnd(bool atStart);

    // Puts the parts one below the other from the top margin at the display scale, each
    // with its paragraph's space before but the first, and records the checkpoints; the
    // content's height.
    double computePositions();
    // The block of 25 parts holding content height y (0 above the first), and in
    // `position` the height where it starts.
    qint64 findPositionSlot(qint64 y, double& position) const;
    // The part at content height y: the one above on a part's top edge, 0 at 0 or above,
    // the last below the last.
    qint64 findParagraphIndex(qint64 y) const;
    // The content height of the part's top. OutOfBoundsException past the parts or the
    // checkpoints.
    qint64 findParagraphPosition(qint64 index) const;
    // The band the last normal-view drawing drew.
    qint64 getStartParagraphNormalMode() const { return startParagraphNormalMode; }
    qint64 getEndParagraphNormalMode() const { return endParagraphNormalMode; }

private:
    // The part's height at `scale` with its paragraph's space before when asked.
    double proxyHeight(size_t index, bool includeBeforeSpace, double scale) const;

    qint64 absolutePage = 0;
    qint64 endParagraphNormalMode = 0;
    // The parts, top to bottom; the paragraphs hold them too.
    std::vector<std::shared_ptr<RXParagraphProxy>> paragraphs;
    // Entry 0 is 0; entry k the height of parts 25(k - 1) to 25k - 1. Stale until the next
    // computePositions.
    std::vector<qint64> positions;
    qint64 startParagraphNormalMode = 0;
    bool gathering = false;
    std::vector<qint64> gatheredRemovals;
};

// Gathers the removals of parts from the pages it is given while it lives, and applies
// them when it ends, however the work in between ends. Composition takes the parts of many
// paragraphs off their pages: outside page view one page holds every paragraph.
class RXPageRemovals {
public:
    explicit RXPageRemovals(const std::vector<std::shared_ptr<RXPage>>& pages);
    ~RXPageRemovals();
    RXPageRemovals(const RXPageRemovals&) = delete;
    RXPageRemovals& operator=(const RXPageRemovals&) = delete;

private:
    // Held: a page that leaves the document meanwhile is still let go of its removals.
    std::vector<std::shared_ptr<RXPage>> pages;
};
