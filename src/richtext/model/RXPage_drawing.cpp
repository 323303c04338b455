// A page draws itself: through the document's clipping page onto the display, or straight
// onto a printer's page.
#include "richtext/model/RXPage.h"

#include "core/RuntimeException.h"
#include "platform/paint/SystemColors.h"
#include "richtext/model/GraphicsStuff.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraphProxy.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr qint64 kPageBorderShades = 7;
constexpr qint64 kPageBorderPen = 2;
constexpr qint64 kMarginGuideGap = 2;
constexpr qint64 kNormalViewExtraParts = 2;

// Drops the fraction toward zero, so -2.7 becomes -2. Converting a NaN or a value beyond the
// integer's range is undefined in C++, hence the 0 for NaN, the one value unequal to itself, and
// the clamp.
qint64 pageDrawTrunc(double value) {
    if (!(value == value))
        return 0;
    return qint64(std::trunc(std::clamp(value, -1e15, 1e15)));
}

// The document's clipping page, made now when the control has not asked for it yet; a null
// picture when it would be too large to make.
QImage* pageClippingPicture(RXDocument& document) {
    // The result may still be a null picture, so callers test isNull before they open a painter on
    // it.
    if (!document.getClippingPage())
        document.adjustClippingPage();
    return checked(document.getClippingPage(), "clipping page");
}

void fillPageSurface(QPainter& s, quint32 color) {
    const QPaintDevice* device = checked(s.device(), "drawing surface");
    // Covers the whole device, but a clip set on the painter still holds: drawNormalViewMode
    // relies on that to leave the other rows alone.
    s.fillRect(QRectF(0, 0, device->width(), device->height()), SystemColors::fromSystemValue(color));
}

} // namespace

void RXPage::drawPage(QPainter* g, const QImage& picture, qint64 x, qint64 y, double scale) {
    QPainter& surface = *checked(g, "drawing surface");
    // Shrinking by dropping pixels would lose one-pixel lines (guides, underlines).
    surface.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
    if (control().isPageViewMode()) {
        if (scale < 1.0) {
            surface.drawImage(
                QRectF(QRect(int(x), int(y), int(pageDrawTrunc(double(picture.width()) * scale)),
                             int(pageDrawTrunc(double(picture.height()) * scale)))),
                picture);
        } else {
            surface.drawImage(QPointF(QPoint(int(x), int(y))), picture);
        }
        return;
    }
    // The picture need not cover the whole surface, so the rest gets the page colour first. The y
    // argument is not used from here on, because drawNormalViewMode has already worked the scroll
    // position into the picture.
    fillPageSurface(surface, checked(doc, "document")->getPageBackgroundColor());
    if (scale < 1.0) {
        const QPaintDevice* device = surface.device();
        surface.drawImage(QRectF(QRect(int(x), 0, device->width(), device->height())), picture);
    } else {
        surface.drawImage(QPointF(QPoint(int(x), 0)), picture);
    }
}

void RXPage::drawPageViewMode(QPainter* g, RXDocument* document, qint64 x, qint64 y, const RXInsertionPoint* caret,
                              bool printing, double printScale) {
    RXDocument& d = *checked(document, "document");
    QPainter& surface = *checked(g, "drawing surface");
    IRichTextControl& owner = control();
    // Two scales are at work: zoom sizes the border and the finished picture on the display, while
    // display sizes what is drawn into the picture. In printing there is no picture between, and
    // both are printScale.
    const double zoom = printing ? printScale : owner.getScale();
    const double display = printing ? printScale : owner.getDisplayScale();

    if (!printing && owner.displayMoved()) {
        for (qint64 i = 0; i < kPageBorderShades; ++i) {
            // All shades start at the same corner and each is one pixel larger than the one
            // before: a page 600 wide gets outlines 600 to 606 wide. The page picture is placed at
            // that corner afterwards.
            GraphicsStuff::outline(surface, x, y, pageDrawTrunc(double(i) + d.getPageWidthLength() * zoom),
                                   pageDrawTrunc(double(i) + double(d.getPageHeightLength()) * zoom),
                                   SystemColors::fromSystemValue(d.getPageBorderColor(i)), kPageBorderPen);
        }
    }

    QImage* picture = nullptr;
    // Optional so that the painter can be ended by hand before the picture is put on the display.
    std::optional<QPainter> onPicture;
    QPainter* s = &surface;
    if (!printing) {
        picture = pageClippingPicture(d);
        if (picture->isNull())
            return;
        onPicture.emplace(picture);
        s = &*onPicture;
    }
    // The clipping page belongs to the document and is used again, so what was drawn on it before
    // must be covered first.
    fillPageSurface(*s, d.getPageBackgroundColor());
    owner.callPrePageDraw(*s, *this, printing, printScale);

    // A top margin of 1 at display scale 1.5 starts the first part at 108. From there each part
    // returns the height it took, which places the next one.
    double y0 = d.getTopMargin() * 72.0 * display;
    for (size_t i = 0; i < paragraphs.size(); ++i)
        y0 += double(paragraphs[i]->drawPageView(s, i != 0, y0, caret, printing, display));

    if (!printing && d.showMarginGuides()) {
        const double ds = owner.getDisplayScale();
        const double left = d.getLeftMargin() * 72.0 * ds;
        const double top = d.getTopMargin() * 72.0 * ds;
        const double width = d.getMarginWidth() * 72.0 * ds;
        const double height = d.getMarginHeight() * 72.0 * ds;
        // The guide stands 2 pixels outside the margins on every side: left 108 and width 600
        // become 106 and 604. It is drawn after the parts and so lies over them.
        GraphicsStuff::outline(*s, pageDrawTrunc(left - double(kMarginGuideGap)),
                               pageDrawTrunc(top - double(kMarginGuideGap)),
                               pageDrawTrunc(width + 2.0 * double(kMarginGuideGap)),
                               pageDrawTrunc(height + 2.0 * double(kMarginGuideGap)),
                               SystemColors::fromSystemValue(owner.MarginGuideColor()));
    }
    // Called while the painter is still open, so what the host draws here ends up on the page
    // picture.
    owner.callPostPageDraw(*s, *this, printing, printScale);

    if (!printing) {
        // Painting on the picture must end before the picture is read as a source.
        onPicture.reset();
        drawPage(&surface, *picture, x, y, zoom);
    }
}

void RXPage::drawNormalViewMode(QPainter* g, RXDocument* document, qint64 x, qint64 y, const RXInsertionPoint* caret) {
    RXDocument& d = *checked(document, "document");
    checked(g, "drawing surface");
    IRichTextControl& owner = control();
    const double zoom = owner.getScale();
    const double ds = owner.getDisplayScale();
    QImage* picture = pageClippingPicture(d);
    if (picture->isNull())
        return;
    std::optional<QPainter> onPicture(std::in_place, picture);
    QPainter& s = *onPicture;
    // Content height c is drawn at c + v on the picture, so the picture shows content from
    // -v down to -v + its height.
    const qint64 topPx = pageDrawTrunc(ds * (d.getTopMargin() * 72.0));
    // y is 0 or negative: a top margin of 72 pixels scrolled by 300 gives v -228, so the picture's
    // first row shows content height 228.
    const qint64 v = topPx + y;
    // Only the rows asked for are painted; parts wholly outside them are not even drawn.
    const std::optional<RXDocument::RedrawRows>& rows = d.getRedrawRows();
    // The rows come as content heights and are moved onto the picture by v: with v -60, rows 100
    // to 140 become 40 to 80. A negative end means down to the picture's bottom.
    const double rowsTop = rows ? double(rows->first + v) : 0.0;
    const double rowsEnd = rows && rows->end >= 0 ? double(rows->end + v) : double(picture->height());
    if (rows)
        s.setClipRect(QRectF(0.0, rowsTop, double(picture->width()), std::max(rowsEnd - rowsTop, 0.0)));
    fillPageSurface(s, d.getPageBackgroundColor());
    owner.callPrePageDraw(s, *this, false, 1.0);

    const qint64 last = getParagraphCount() - 1;
    startParagraphNormalMode = findParagraphIndex(-v);
    // The extra parts reach past the picture's lower edge but stop at the page's last part. An
    // empty page ends up with start 0 and end -1, a band that loops pass over.
    endParagraphNormalMode = std::min(findParagraphIndex(-v + qint64(picture->height())) + kNormalViewExtraParts, last);
    if (last >= 0) {
        double q = double(findParagraphPosition(startParagraphNormalMode) + v);
        for (qint64 i = startParagraphNormalMode; i <= endParagraphNormalMode; ++i) {
            if (rows) {
                const double height = proxyHeight(size_t(i), i != 0, ds);
                // A part that only touches the rows' edge counts as outside. Its height is still
                // added, or every part after it would be drawn too high.
                if (q >= rowsEnd || q + height <= rowsTop) {
                    q += height;
                    continue;
                }
            }
            q += double(paragraphs[size_t(i)]->drawNormalView(&s, i != 0, q, caret));
        }
    }

    if (d.showMarginGuides()) {
        qint64 left = pageDrawTrunc(d.getLeftMargin() * 72.0 * ds);
        if (owner.isNormalViewMode())
            left += owner.getXDisplayPosition();
        // Unlike the margin itself, the guide's top includes y, so it scrolls along with the text.
        qint64 top = pageDrawTrunc(d.getTopMargin() * 72.0 * ds + double(y));
        const qint64 width = pageDrawTrunc(d.getMarginWidth() * 72.0 * ds);
        qint64 height = d.getPageHeightLength();
        const qint64 visible = picture->height();
        // A page longer than the picture keeps the guide's top and bottom edges just
        // outside it.
        if (visible < height) {
            const qint64 bottom = top + height;
            if (top < 0) {
                top = -1;
                // With top -300 and height 1000 the bottom is 700; top moves to -1 and the height
                // becomes 701, which leaves the bottom edge where it was.
                height = bottom + 1;
            }
            if (visible < bottom)
                height = top + visible + 3;
        }
        GraphicsStuff::outline(s, left - kMarginGuideGap, top - kMarginGuideGap, width + 2 * kMarginGuideGap,
                               height + 2 * kMarginGuideGap, SystemColors::fromSystemValue(owner.MarginGuideColor()));
    }
    owner.callPostPageDraw(s, *this, false, 1.0);
    // As in page view, the painter is ended before its picture is drawn elsewhere.
    onPicture.reset();
    // The display, too, keeps its other rows.
    if (rows) {
        // The clip is set on the caller's painter, so it is saved here and restored after
        // drawPage. Without the clip, the page colour that drawPage fills in would cover the rows
        // that are to stay.
        g->save();
        g->setClipRect(QRectF(0.0, rowsTop, double(g->device()->width()), std::max(rowsEnd - rowsTop, 0.0)));
    }
    drawPage(g, *picture, x, 0, zoom);
    if (rows)
        g->restore();
}
