/*
 * Turns items measured in points into painter calls on device pixels. Begin and End calls bracket
 * the document, its pages and its groups, and must nest: they maintain a running group offset and
 * a stack of style sets that the item methods read. Shapes share DrawShape, which takes colours
 * and pen from the item's set and the stack, and straight edges end in FillRect. An item whose
 * coordinates give no value is left out without an error. The rich-text hook is shared by all
 * renderers, so a mutex guards it.
 */
#include "reports/engine/render/GraphicsRenderer.h"

#include "core/RuntimeException.h"
#include "platform/paint/SystemColors.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/IPage.h"
#include "reports/engine/model/ImageItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/OvalItem.h"
#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/RoundRectItem.h"
#include "reports/engine/model/RTFTextItem.h"

#include <QMutex>
#include <QPainter>

namespace PXR_Pagrin {

namespace {
constexpr quint32 kOpaqueWhite = 0x00FFFFFF;
// A fill colour whose top byte is all ones means no fill; a top byte of zero, as in the white
// above, is painted.
constexpr quint32 kAlphaMask = 0xFF000000;

// Print workers draw too: the hook is read under its lock and called on a copy.
QMutex& richTextHookLock() {
    static QMutex lock;
    return lock;
}
GraphicsRenderer::RichTextHook& richTextHook() {
    static GraphicsRenderer::RichTextHook hook;
    return hook;
}
} // namespace

void GraphicsRenderer::installRichTextHook(RichTextHook hook) {
    // A draw that copied the previous hook before this point may still be running it after the
    // call returns, so whatever that hook captured must live on until such draws end.
    QMutexLocker lock(&richTextHookLock());
    richTextHook() = std::move(hook);
}

GraphicsRenderer::GraphicsRenderer(QPainter* painter) : g(painter) {
}

QPainter& GraphicsRenderer::painter() const {
    return *checked(g, "graphics");
}

std::optional<RenderGeometry::Box> GraphicsRenderer::OutputBounds(const View& view,
                                                                  const PXR_Pagrin::Rect& bounds) const {
    // Item bounds count from the enclosing group's corner, so the offset goes in here; Line adds
    // the same offset itself, having no box.
    return RenderGeometry::OutputBounds(view, bounds, m_dGroupX, m_dGroupY);
}

QColor GraphicsRenderer::ColorOf(const StyleSet* style, const QString& key, Colour fallback) const {
    const Colour c = styleColour(ResolveStyle(style, key, fallback, &m_aroStyle), fallback);
    return SystemColors::fromSystemValue(c.value);
}

std::optional<qint64> GraphicsRenderer::PenOf(const View& view, const StyleSet* style) const {
    const double width =
        styleDouble(ResolveStyle(style, StyleKey::LineWidth, StyleDefault::LineWidth, &m_aroStyle), 1);
    // Rounded up: at scale 1.5 a width of 1 gives 1.5 and so 2 pixels, while a width of 0 comes
    // out as 1 below.
    const auto pen = RenderGeometry::ceilOf(view.Scale * width);
    if (!pen)
        return std::nullopt;
    // 0 and below draw the thinnest line there is.
    return std::max<qint64>(*pen, 1);
}

// A null style adds no level and Pop ignores it too, so the stack stays balanced only if an
// element's Style() is null at both its Begin and its End, or at neither.
void GraphicsRenderer::Push(const StyleSetPtr& style) {
    if (style)
        m_aroStyle.push_back(style);
}

void GraphicsRenderer::Pop(const StyleSetPtr& style) {
    // Pops the last set, whichever it is; an End without its Begin finds nothing to pop.
    if (style && !m_aroStyle.empty())
        m_aroStyle.pop_back();
}

void GraphicsRenderer::BeginDocument(Document& document, const View&) {
    m_dGroupX = 0;
    m_dGroupY = 0;
    Push(document.Style());
}

void GraphicsRenderer::EndDocument(Document& document, const View&) {
    m_dGroupX = 0;
    m_dGroupY = 0;
    Pop(document.Style());
}

void GraphicsRenderer::BeginPage(IPage& page, const View& view) {
    const auto left = RenderGeometry::floorOf(view.ViewXFromX(0));
    const auto top = RenderGeometry::floorOf(view.ViewYFromY(0));
    const auto right = RenderGeometry::ceilOf(view.ViewXFromX(page.Width()));
    const auto bottom = RenderGeometry::ceilOf(view.ViewYFromY(page.Height()));
    // The edges are rounded outwards, so the paper covers partly touched pixels: from ViewLeft 10
    // at scale 1.5, a width of 101 ends at 161.5, hence 162. Without all four edges the paper is
    // skipped, but the style is still pushed for EndPage to pop.
    if (left && top && right && bottom)
        FillRect(SystemColors::fromSystemValue(kOpaqueWhite), *left, *top, *right - *left, *bottom - *top);
    Push(page.Style());
}

void GraphicsRenderer::EndPage(IPage& page, const View&) {
    Pop(page.Style());
}

void GraphicsRenderer::BeginGroup(GroupItem& group, const View&) {
    // Offsets add up through nested groups: a group at 10 inside one at 20 puts its items at 30.
    m_dGroupX += group.Left();
    m_dGroupY += group.Top();
    Push(group.Style());
}

void GraphicsRenderer::EndGroup(GroupItem& group, const View&) {
    // Reads the position again instead of restoring a saved one, so a group must not move between
    // its Begin and its End.
    m_dGroupX -= group.Left();
    m_dGroupY -= group.Top();
    Pop(group.Style());
}

void GraphicsRenderer::FillRect(const QColor& color, qint64 x, qint64 y, qint64 w, qint64 h) {
    if (w <= 0 || h <= 0)
        return;
    painter().fillRect(QRectF(QRect(int(x), int(y), int(w), int(h))), color);
}

void GraphicsRenderer::DrawRect(const QColor& color, qint64 pen, qint64 x, qint64 y, qint64 w, qint64 h) {
    // The outline lies inside the rectangle, pen pixels thick.
    if (pen * 2 >= w || pen * 2 >= h) {
        FillRect(color, x, y, w, h);
        return;
    }
    // Top and bottom take the full width and the sides only the rows between, so no pixel is
    // painted twice, which would show with a translucent colour. For 10 by 8 and pen 2, the sides
    // are 2 by 4.
    FillRect(color, x, y, w, pen);
    FillRect(color, x, y + h - pen, w, pen);
    FillRect(color, x, y + pen, pen, h - 2 * pen);
    FillRect(color, x + w - pen, y + pen, pen, h - 2 * pen);
}

void GraphicsRenderer::DrawShape(Shape shape, Item& item, const View& view, double cornerWidth,
                                 double cornerHeight) {
    const auto box = OutputBounds(view, item.Bounds());
    if (!box || box->w == 0 || box->h == 0)
        return;
    // Negative sizes come out of the formulas as they are; nothing is drawn for them.
    if (box->w < 0 || box->h < 0)
        return;
    qint64 arcW = 0;
    qint64 arcH = 0;
    if (shape == Shape::RoundRectangle) {
        const auto w = RenderGeometry::roundOf(view.ViewWFromWidth(cornerWidth));
        const auto h = RenderGeometry::roundOf(view.ViewHFromHeight(cornerHeight));
        if (!w || !h)
            return;
        // These are full corner widths and heights, halved where the painter wants radii; a
        // negative one becomes 0, a square corner.
        arcW = std::max<qint64>(*w, 0);
        arcH = std::max<qint64>(*h, 0);
    }
    const StyleSet* style = item.Style().get();
    QPainter& p = painter();
    const QRectF rect(double(box->x), double(box->y), double(box->w), double(box->h));
    // Every early return lies above this line, so the save is matched by the restore at the end
    // and no hint, pen or brush reaches the next item.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);

    const Colour fill =
        styleColour(ResolveStyle(style, StyleKey::FillColor, StyleDefault::FillColor, &m_aroStyle),
                    StyleDefault::FillColor);
    if ((fill.value & kAlphaMask) != kAlphaMask) {
        const QColor color = SystemColors::fromSystemValue(fill.value);
        if (shape == Shape::Rectangle) {
            FillRect(color, box->x, box->y, box->w, box->h);
        } else {
            // Without this the painter's current pen would outline the fill.
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            if (shape == Shape::Oval)
                p.drawEllipse(rect);
            else
                p.drawRoundedRect(rect, arcW / 2.0, arcH / 2.0, Qt::AbsoluteSize);
        }
    }

    const QColor line = ColorOf(style, StyleKey::LineColor, StyleDefault::LineColor);
    const auto pen = PenOf(view, style);
    if (pen) {
        if (shape == Shape::Rectangle) {
            DrawRect(line, *pen, box->x, box->y, box->w, box->h);
        } else {
            // Stroked on a rectangle half a pen inside, the outline stays within the box.
            const double half = double(*pen) / 2;
            // With pen 3 on a box 20 wide, the path runs from 1.5 to 18.5 and the stroke covers 0
            // to 20.
            const QRectF inner = rect.adjusted(half, half, -half, -half);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(line, double(*pen), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            if (inner.width() <= 0 || inner.height() <= 0) {
                FillRect(line, box->x, box->y, box->w, box->h);
            } else {
                // Corner radii shrink by half a pen as well, so the stroke's outer edge follows
                // the fill's corner: arc 10 and pen 2 give radius 4, plus 1 of stroke makes 5.
                if (shape == Shape::Oval)
                    p.drawEllipse(inner);
                else
                    p.drawRoundedRect(inner, std::max(0.0, (arcW - double(*pen)) / 2),
                                      std::max(0.0, (arcH - double(*pen)) / 2), Qt::AbsoluteSize);
            }
        }
    }
    p.restore();
}

void GraphicsRenderer::Rect(RectItem& item, const View& view) {
    DrawShape(Shape::Rectangle, item, view, 0, 0);
}

void GraphicsRenderer::Oval(OvalItem& item, const View& view) {
    DrawShape(Shape::Oval, item, view, 0, 0);
}

void GraphicsRenderer::RoundRect(RoundRectItem& item, const View& view) {
    DrawShape(Shape::RoundRectangle, item, view, item.CornerWidth(), item.CornerHeight());
}

void GraphicsRenderer::Line(LineItem& item, const View& view) {
    const auto x1 = RenderGeometry::floorOf(view.ViewXFromX(item.X1() + m_dGroupX));
    const auto y1 = RenderGeometry::floorOf(view.ViewYFromY(item.Y1() + m_dGroupY));
    const auto x2 = RenderGeometry::floorOf(view.ViewXFromX(item.X2() + m_dGroupX));
    const auto y2 = RenderGeometry::floorOf(view.ViewYFromY(item.Y2() + m_dGroupY));
    const StyleSet* style = item.Style().get();
    const QColor color = ColorOf(style, StyleKey::LineColor, StyleDefault::LineColor);
    const auto pen = PenOf(view, style);
    if (!x1 || !y1 || !x2 || !y2 || !pen)
        return;
    const qint64 p = *pen;
    if (*x1 == *x2 || *y1 == *y2) {
        // The pen's square runs from each point right and down.
        FillRect(color, std::min(*x1, *x2), std::min(*y1, *y2), std::abs(*x2 - *x1) + p,
                 std::abs(*y2 - *y1) + p);
        return;
    }
    QPainter& painterRef = painter();
    painterRef.save();
    painterRef.setRenderHint(QPainter::Antialiasing, false);
    painterRef.setPen(QPen(color, double(p), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Shifting the centre by half a pen gives slanted lines the same right and down placement as
    // straight ones: pen 2 at x 10 is centred on 11 and covers 10 to 12.
    const double half = double(p) / 2;
    const QPointF from(double(*x1) + half, double(*y1) + half);
    const QPointF to(double(*x2) + half, double(*y2) + half);
    painterRef.drawLine(from, to);
    painterRef.restore();
}

void GraphicsRenderer::Image(ImageItem& item, const View& view) {
    const auto box = OutputBounds(view, item.Bounds());
    if (!box || box->w <= 0 || box->h <= 0)
        return;
    const PicturePtr picture = item.Image();
    if (!picture || picture->isNull())
        return;
    QPainter& p = painter();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The picture is stretched to fill the box, whatever its own proportions.
    p.drawImage(QRectF(QRect(int(box->x), int(box->y), int(box->w), int(box->h))), *picture);
    p.restore();
}

void GraphicsRenderer::RTFText(RTFTextItem& item, const View& view) {
    const auto box = OutputBounds(view, item.Bounds());
    if (!box || box->w == 0 || box->h == 0)
        return;
    // Negative sizes come out of the formulas as they are; as for shapes, nothing is drawn.
    if (box->w < 0 || box->h < 0)
        return;
    RichTextHook hook;
    {
        // The lock ends with this block, so a slow hook holds up no other thread, and a hook that
        // installs another does not deadlock on the non-recursive mutex.
        QMutexLocker lock(&richTextHookLock());
        hook = richTextHook();
    }
    // The box includes the group offset but the view does not, so a hook should place its text by
    // the box. The painter is handed over without a save, so the hook must restore what it
    // changes.
    if (hook)
        hook(painter(), item, view, *box);
}

} // namespace PXR_Pagrin
