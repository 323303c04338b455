#pragma once

#include "richtext/model/RXBase.h"
#include "richtext/model/RXUtilities.h"

#include <QtGlobal>

#include <memory>

class IRichTextControl;
class QPainter;
class RXInsertionPoint;
class RXPage;
class RXParagraph;
class RXPicture;

// The part of a paragraph that lies on one page: a run of its composed lines, lineStart
// to lineEnd, with the page and the position it was laid out at. The composer makes one
// per page a paragraph reaches and discards them whole at the next composition, so a
// proxy never changes its lines or its paragraph.
class RXParagraphProxy : public RXBase {
public:
    // A negative page leaves the proxy on page 0. Takes a new id. A missing control throws
    // NilObjectException.
    RXParagraphProxy(IRichTextControl* control, RXParagraph* paragraph, qint64 page, qint64 lineStart,
                     qint64 lineEnd, double composePosition);
    ~RXParagraphProxy() override;

    // Checks the proxy's invariants; a broken one changes nothing and is only reported in
    // a debug build.
    void audit() override;
    // Takes the proxy out of its paragraph and its page and drops the paragraph; the proxy
    // is not used again.
    void clear();

    // Its lines' height in display pixels at `scale`, rounded down, with the paragraph's
    // space after when it holds the last line and the space before when asked. At scale
    // 1.0 the first call's value is kept for the proxy's life, whatever is asked later.
    double getHeight(bool includeBeforeSpace, double scale);
    void getStartAndEndLines(qint64& first, qint64& last) const {
        first = lineStart;
        last = lineEnd;
    }
    // The top, truncated toward zero.
    qint64 getParagraphStart() const { return qint64(yPos); }
    // The paragraph's id; NilObjectException once cleared.
    qint64 getParentId() const;
    // Takes the page's number.
    void setPage(const RXPage* page);

    // --- Drawing ---
    // Draws the paragraph's background, the part's lines aligned from the text area's left
    // edge at y, and the caret when it is on this part; records where the part went and
    // answers the height drawn. Normal view draws at the display scale; page view passes
    // printing and its scale on. The caret may be null.
    qint64 drawNormalView(QPainter* g, bool drawBeforeSpace, double y, const RXInsertionPoint* caret);
    qint64 drawPageView(QPainter* g, bool drawBeforeSpace, double y, const RXInsertionPoint* caret, bool printing,
                        double scale);

    // --- Hit testing (on the places drawing and the page recorded) ---
    // Above the part's top.
    bool isPointBeforeParagraph(qint64 y) const { return yPos > double(y); }
    // Below its bottom at the display scale (the height truncated); false once cleared.
    bool isPointAfterParagraph(bool includeBeforeSpace, qint64 y) const;
    // Within its height at `scale` (to the nearest pixel), edges included, and unless
    // `verticalOnly` within the wrap width from its left edge.
    bool isPointInParagraph(bool includeBeforeSpace, qint64 x, qint64 y, bool verticalOnly, double scale) const;
    // The paragraph offset under a point, lines chosen by height alone: below the part one
    // past the paragraph's end; above the paragraph's first part 0 with the bias; left of a
    // line's text, and at the first boundary of a wrapped line, the line's start with the
    // bias. lastLine -1 is the paragraph's last line.
    qint64 findOffset(qint64 x, qint64 y, qint64 firstLine, qint64 lastLine, bool& bias) const;
    bool containsPicture(const RXPicture* picture) const;
    // Where the picture was last drawn; false and (0, 0) when it is on none of the lines.
    bool findPictureCoordinates(const RXPicture* picture, qint64& x, qint64& y) const;
    // The first picture drawn under the point, or null.
    std::shared_ptr<RXPicture> isPointInPicture(qint64 x, qint64 y, double scale) const;
    // Whether the part opens its page.
    bool isFirstParagraphOnPage() const;
    double getXPosition() const { return xPos; }
    // From the part's top down to the top (or, without `top`, the bottom) of the line
    // holding paragraph offset `offset` (a line's end offset belongs to the next line), at
    // `scale`, without the space before; an offset on none of the part's lines measures
    // its last line.
    double findLineHeightToOffset(qint64 offset, bool top, double scale) const;

    qint64 getAbsolutePage() const { return page; }
    qint64 getPage() const { return page; }
    qint64 getLineStart() const { return lineStart; }
    qint64 getLineEnd() const { return lineEnd; }
    qint64 getLineCount() const { return lineEnd - lineStart + 1; }
    double getComposePosition() const { return composePosition; }
    RXParagraph* getParent() const { return parent; }
    qint64 getProxyId() const { return id; }
    double getYPosition() const { return yPos; }
    void setXPosition(double x) { xPos = x; }
    void setYPosition(double y) { yPos = y; }

private:
    qint64 drawLines(QPainter* g, double y, bool printing, double scale, const RXInsertionPoint* caret);
    void drawBackground(QPainter* g, qint64 x, qint64 y, bool printing, double scale);
    void drawInsertionPoint(QPainter* g, double x, double y, double right, const RXInsertionPoint* caret);

    double composePosition = 0;
    // The height at scale 1.0, computed once; below 0 means not yet.
    double heightCache = -1.0;
    qint64 id = 0;
    qint64 page = 0;
    // A back reference: the paragraph owns its proxies.
    RXParagraph* parent = nullptr;
    double xPos = 0;
    double yPos = 0;
    // Line indexes, narrow: a document holds a proxy for every paragraph on every page.
    qint32 lineEnd = 0;
    qint32 lineStart = 0;

public:
    // Set by every draw: the paragraph's space before is drawn above this proxy.
    bool drawBeforeSpace = false;
};
