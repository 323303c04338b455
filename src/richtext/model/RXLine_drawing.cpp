// A line's drawing, the hit tests against where it was drawn, and its selection display.
#include "richtext/model/RXLine.h"

#include "core/RuntimeException.h"
#include "platform/paint/SystemColors.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kLinePointsPerInch = 72.0;
const QString kPilcrow = QStringLiteral("\u00B6");
const QString kPilcrowFont = QStringLiteral("Arial");
constexpr double kPilcrowSize = 10.0;
// The selected pilcrow's fill while the control has no focus.
constexpr quint32 kUnfocusedSelection = 0xDADADA;
constexpr qint64 kNoSelectionEdge = INT_MAX;

// Cuts towards zero, so 3.7 gives 3 and -3.7 gives -3.
qint64 truncLine64(double value) {
    return static_cast<qint64>(std::trunc(value));
}

// A tab paints the room the line measures here, from where the line's stops count: the
// paint events only tell it whole pixels from the paragraph's text edge.
void placeTab(RXObject& item, double lineOffset) {
    if (auto* tab = dynamic_cast<RXTab*>(&item))
        tab->setLineOffset(lineOffset);
}

// Half way between two whole numbers goes up.
qint64 halfUp(double value) {
    // 2.5 gives 3 and -0.5 gives 0.
    return static_cast<qint64>(std::floor(value + 0.5));
}

} // namespace

double RXLine::scaleInUse(bool useScale, double scale) const {
    return useScale ? scale : control().getDisplayScale();
}

qint64 RXLine::draw(RXParagraphProxy* proxy, QPainter* g, bool drawBeforeSpace, qint64 firstIndent, qint64 page,
                    double x, double y, qint64 left, qint64 right, qint64 alignmentCode, bool useScale,
                    double scale, bool endOfDoc, bool selectPilcrow) {
    checked(g, "graphics");
    // The host is called before the line records anything, so during the call the line still shows
    // the flags and coordinates of its previous drawing.
    control().callDrawLine(proxy, *this, *g, drawBeforeSpace, firstIndent, page, x, y, left, right, alignmentCode,
                           useScale, scale);
    // These three must be set before drawBackgrounds, which reads `endOfDoc` and reaches
    // handlePilcrow, which reads the other two.
    this->drawBeforeSpace = drawBeforeSpace;
    this->selectPilcrow = selectPilcrow;
    this->endOfDoc = endOfDoc;
    const double s = scaleInUse(useScale, scale);
    if ((lineType == kFirstLine || lineType == kOnlyLine) && alignmentCode == 1)
        x += double(firstIndent);
    // The baseline lies below the top by the space before, when drawn, and the ascent: y 100,
    // space 6 and ascent 12 put it at 118.
    double baselineOffset = getAscent(s);
    if (drawBeforeSpace)
        baselineOffset += RXUtilities::getScaledLength(beforeSpace, s, kLinePointsPerInch);
    // All backgrounds come before any foreground, so the fill of one item cannot cover a glyph
    // reaching over from its neighbour.
    const qint64 drawnHeight = drawBackgrounds(g, x, y, left, right, drawBeforeSpace, useScale, scale);
    drawForegrounds(g, page, x, y + baselineOffset, left, right, useScale, scale);
    // Recorded with the first indent already added, so hit tests start at the first item's left
    // edge.
    xPos = RXUtilities::narrowed(truncLine64(x));
    yPos = RXUtilities::narrowed(truncLine64(y + baselineOffset));
    qint64 drawnTop = truncLine64(y);
    // The scrolling views keep top and bottom in document coordinates, so that they stay
    // valid while the view scrolls; xPos and yPos stay where the line was drawn.
    if (!control().isPageViewMode())
        drawnTop = truncLine64(double(drawnTop) + double(std::llabs(control().getYDisplayPosition())));
    top = RXUtilities::narrowed(drawnTop);
    bottom = RXUtilities::narrowed(drawnTop + drawnHeight);
    drawnWidth = getWidth(s);
    return drawnHeight;
}

qint64 RXLine::drawBackgrounds(QPainter* g, double x, double y, qint64 left, qint64 right, bool drawBeforeSpace,
                               bool useScale, double scale) {
    const double s = scaleInUse(useScale, scale);
    const double lineHeight = getLineHeight(drawBeforeSpace, s);
    measureRunsAt(s);
    // The running position keeps its fraction and is cut only for each paint call, so errors do
    // not add up: widths of 10.6 and 10.6 put the third item at 21, not 20.
    double xi = x;
    for (const auto& item : items) {
        // Must come before the tab paints, and again in drawForegrounds, since a shared tab keeps
        // only the offset it was given last.
        placeTab(*item, xi - x);
        item->drawBackground(g, truncLine64(xi), truncLine64(y), left, right, y, lineHeight, useScale, scale);
        xi += item->getWidth(s, xi - x);
    }
    // No paragraph mark at the document's end, nor when the caller passes its own scale, as
    // printing does.
    if (!endOfDoc && !useScale)
        handlePilcrow(g, truncLine64(xi), truncLine64(y), truncLine64(lineHeight), s);
    return truncLine64(lineHeight);
}

void RXLine::drawForegrounds(QPainter* g, qint64 page, double x, double baseline, qint64 left, qint64 right,
                             bool useScale, double scale) {
    const double s = scaleInUse(useScale, scale);
    // Set again here rather than relying on drawBackgrounds, so the runs have the right scale even
    // when this is called alone. The walk below repeats the steps of the background walk, which
    // puts text on its own fill.
    measureRunsAt(s);
    double xi = x;
    for (const auto& item : items) {
        placeTab(*item, xi - x);
        item->drawForeground(g, page, truncLine64(xi), truncLine64(baseline), left, right, beforeSpace, afterSpace,
                             useScale, scale, isUndecorated(item.get()));
        xi += item->getWidth(s, xi - x);
    }
}

void RXLine::handlePilcrow(QPainter* g, qint64 x, qint64 y, qint64 lineHeight, double scale) {
    if (lineType != kLastLine && lineType != kOnlyLine)
        return;
    const IRichTextControl& c = control();
    // Saved and restored around the mark so that its font and pen do not carry over to the items
    // painted next.
    g->save();
    QFont font(kPilcrowFont);
    // QFont takes only pixel sizes above 0, so very small scales are held at 1. A scale of 1.25
    // gives 12.5, rounded to 13.
    font.setPixelSize(std::max(1, int(std::lround(kPilcrowSize * scale))));
    font.setBold(false);
    font.setItalic(false);
    g->setFont(font);
    // The fill depends on the selection alone: a selected paragraph end shows even when the
    // control hides its pilcrows.
    if (selectPilcrow) {
        const QColor fill =
            c.getFocusState() ? SystemColors::highlight() : SystemColors::fromSystemValue(kUnfocusedSelection);
        const qint64 width =
            truncLine64(RXUtilities::getStringWidth(kPilcrowFont, kPilcrowSize, scale, kPilcrow) + 1.0);
        g->fillRect(QRectF(double(x), double(y), double(width), double(lineHeight)), fill);
    }
    // With pilcrows on, the glyph appears if invisibles are shown or the mark itself is selected.
    if (c.ShowPilcrows() && (c.ShowInvisibles() || selectPilcrow)) {
        // `y` is the top of the line with any space before it, so the glyph has to skip that space
        // to share the text's baseline.
        qint64 glyphTop = y;
        if ((lineType == kFirstLine || lineType == kOnlyLine) && drawBeforeSpace)
            glyphTop = truncLine64(double(y) + RXUtilities::getScaledLength(beforeSpace, scale, kLinePointsPerInch));
        g->setPen(SystemColors::fromSystemValue(c.InvisiblesColor()));
        g->drawText(QPointF(double(x), double(glyphTop + truncLine64(getAscent(scale)))), kPilcrow);
    }
    g->restore();
}

// Searches by halves for the last offset whose width, cut to whole pixels, is not beyond x, then
// picks the nearer side of the character there. With four characters of 10 pixels and x 27, `mid`
// goes 2, 4, 3 and the search ends with `high` at 2; 27 - 20 is at least half of 10, so the answer
// is 3.
qint64 RXLine::findOffset(double x, double scale) {
    if (x < 0.0)
        return -1;
    const qint64 n = getLength();
    qint64 low = 0;
    qint64 high = n;
    qint64 mid = halfUp(double(n) / 2.0);
    while (high >= low) {
        const double w = std::floor(getOffsetWidth(mid, scale));
        if (w > x)
            high = mid - 1;
        else if (w == x)
            break;
        else
            low = mid + 1;
        mid = halfUp(double(high + low) / 2.0);
    }
    // When the search runs out, `mid` has been rounded up to `low`, one above `high`; `high` is
    // the offset that still fits.
    if (mid > high)
        mid = high;
    const double wl = getOffsetWidth(mid, scale);
    // At the line's end both widths are equal, so a point at or past the full width gives n + 1,
    // which the last test turns into the end of line answer.
    const double wr = getOffsetWidth(mid + 1, scale);
    qint64 result = x - wl >= (wr - wl) / 2.0 ? mid + 1 : mid;
    // A surrogate pair is one character: the click goes to its nearer side.
    const QString shown = getText();
    // `result` counts the characters before the caret, so these two stand on either side of it.
    if (result > 0 && result < shown.size() && shown[result - 1].isHighSurrogate() && shown[result].isLowSurrogate()) {
        const double before = getOffsetWidth(result - 1, scale);
        const double after = getOffsetWidth(result + 1, scale);
        // A tie goes to the right. With the pair from 20 to 32 and x 27, 7 is more than 5 and the
        // caret goes behind it.
        result = x - before >= after - x ? result + 1 : result - 1;
    }
    if (result > n)
        return lineType == kLastLine || lineType == kOnlyLine ? n + 1 : n;
    return result;
}

// `y` must be in the coordinates draw recorded: document coordinates outside page view. `x` is
// compared with where the line was painted.
bool RXLine::isPointInLine(qint64 x, qint64 y, bool verticalOnly) const {
    if (y < top || y > bottom)
        return false;
    if (verticalOnly)
        return true;
    // Before the first drawing `drawnWidth` is -1, so no x can match.
    return double(xPos) <= double(x) && double(x) <= double(xPos) + drawnWidth;
}

void RXLine::getDrawnPosition(qint64& x, qint64& y) const {
    // `y` is the baseline of the last drawing, not the top of the line.
    x = xPos;
    y = yPos;
}

bool RXLine::findPictureCoordinates(const RXPicture* picture, qint64& x, qint64& y) const {
    // Cleared first, so a picture that is not found leaves both at 0.
    x = 0;
    y = 0;
    if (!picture)
        return false;
    for (const auto& item : items) {
        if (item->getId() != picture->getId())
            continue;
        qint64 page = 0;
        item->getLastDrawnCoordinates(page, x, y);
        return true;
    }
    return false;
}

bool RXLine::getSelectionDimensions(qint64& x, qint64& y, qint64& w, qint64& h) const {
    // The largest int lets the first selected item win both minimums.
    x = kNoSelectionEdge;
    y = kNoSelectionEdge;
    w = 0;
    h = 0;
    bool any = false;
    for (const auto& item : items) {
        if (!item->isSelected())
            continue;
        any = true;
        qint64 ix = 0;
        qint64 iy = 0;
        qint64 iw = 0;
        qint64 ih = 0;
        item->getSelectionDimensions(ix, iy, iw, ih);
        x = std::min(x, ix);
        y = std::min(y, iy);
        // Added, not spanned: the one selection range puts its items side by side.
        w += iw;
        // The tallest single highlight, not the distance from the topmost edge to the lowest.
        h = std::max(h, ih);
    }
    return any;
}

bool RXLine::isFirstPositionSelected() const {
    return items.front()->isFirstPositionSelected();
}

bool RXLine::isLastPositionSelected() const {
    return items.back()->isLastPositionSelected();
}

bool RXLine::isLineSelected() const {
    // `selectPilcrow` dates from the last drawing, so a selection changed since then shows here
    // only after the line is drawn again.
    if ((lineType == kLastLine || lineType == kOnlyLine) && selectPilcrow)
        return true;
    return std::any_of(items.cbegin(), items.cend(), [](const auto& item) { return item->isSelected(); });
}
