/*
 * Draws a report page into an off-screen picture and copies that to the control, with two optional
 * scroll bars steering the offset. Changes of scale go through a short single-shot timer, while
 * scrolling asks Qt for a paint at once; both end in paintEvent() and Render(). Render() first
 * places the bars and settles their ranges, since the visible size and the offsets follow from
 * them, then draws the surround, page, hook and frame. The page view stored while drawing is what
 * later turns a point of the control back into page coordinates. The timer exists only once the
 * control has been polished.
 */
#include "reports/engine/viewer/PXR_PagrinBaseViewer.h"

#include "core/UnhandledExceptions.h"
#include "platform/paint/SystemColors.h"
#include "reports/engine/model/IPage.h"
#include "reports/engine/model/IPlaced.h"
#include "reports/engine/model/Item.h"
#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/render/GraphicsRenderer.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <exception>

namespace {
constexpr quint32 kSurround = 0x007F7F7F;
constexpr quint32 kFrame = 0x00C5C5C5;
constexpr int kMargin = 10;
constexpr int kRepaintMs = 10;

// Pixel values a bar or a layout can hold.
int toInt(double v) {
    if (!std::isfinite(v))
        return 0;
    // The clamp comes before the cast, since converting a double outside int's range is undefined.
    return int(std::clamp(std::trunc(v), -1e9, 1e9));
}

// A picture of `size` in the control's pixels that holds one pixel per device pixel, so the
// page is as sharp as the screen; painters on it still count in the control's pixels.
bool fitPicture(QImage& picture, const QSize& size, double ratio) {
    const QSize pixels(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    if (!picture.isNull() && picture.size() == pixels && picture.devicePixelRatio() == ratio)
        return false;
    // The new picture's pixels are undefined, so after a true result all of it must be drawn. At
    // ratio 1.5 a width of 101 gives 151.5, rounded up to 152.
    picture = QImage(pixels, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    return true;
}
} // namespace

PXR_PagrinBaseViewer::PXR_PagrinBaseViewer(QWidget* parent) : QWidget(parent) {
    // Qt then leaves the background unpainted, so a paint has to cover the whole control, which
    // the buffer does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PXR_PagrinBaseViewer::~PXR_PagrinBaseViewer() = default;

void PXR_PagrinBaseViewer::Scale(double value) {
    if (PXR_Pagrin::nearEqual(value, m_dScale))
        return;
    m_dScale = value;
    Update();
}

// The stored list is cleared before the copy, so `pages` must not point to it. Null leaves no
// pages.
void PXR_PagrinBaseViewer::VisiblePages(const std::vector<PagePtr>* pages) {
    m_aroVisiblePage.clear();
    if (!pages)
        return;
    for (const PagePtr& page : *pages)
        if (page)
            m_aroVisiblePage.push_back(page);
}

// The bar becomes the viewer's child, so Qt deletes it with the viewer, and it stays hidden until
// Render() has placed it. A replaced bar is only disconnected and keeps its parent.
void PXR_PagrinBaseViewer::HorizontalScrollbar(QScrollBar* bar) {
    if (bar == m_hScroll)
        return;
    if (m_hScroll)
        disconnect(mHConnection);
    m_hScroll = bar;
    if (bar) {
        bar->setParent(this);
        bar->setVisible(false);
        mHConnection = connect(bar, &QScrollBar::valueChanged, this,
                               [this](int value) { HorizontalScrollbar_ValueChanged(value); });
    }
}

void PXR_PagrinBaseViewer::VerticalScrollbar(QScrollBar* bar) {
    if (bar == m_vScroll)
        return;
    if (m_vScroll)
        disconnect(mVConnection);
    m_vScroll = bar;
    if (bar) {
        bar->setParent(this);
        bar->setVisible(false);
        mVConnection = connect(bar, &QScrollBar::valueChanged, this,
                               [this](int value) { VerticalScrollbar_ValueChanged(value); });
    }
}

// Starting a running timer restarts it, so another request within the 10 ms pushes the repaint
// back.
void PXR_PagrinBaseViewer::Update() {
    if (m_tmrUpdate)
        m_tmrUpdate->start(kRepaintMs);
}

void PXR_PagrinBaseViewer::UpdateTimer_Action() {
    m_tmrUpdate->stop();
    Refresh();
}

// Painting is Qt's: a request schedules one paint and never paints inside a paint.
void PXR_PagrinBaseViewer::Refresh() {
    update();
}

bool PXR_PagrinBaseViewer::event(QEvent* e) {
    // The control opens once, when it is first polished, before it is first shown.
    if (e->type() == QEvent::Polish && !mOpened) {
        // Set before opening, so neither a nested polish nor one after a failed open opens again.
        mOpened = true;
        try {
            Event_Open();
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    }
    return QWidget::event(e);
}

void PXR_PagrinBaseViewer::Event_Open() {
    // The timer must exist before Open runs, or an Update() from that handler would do nothing.
    m_tmrUpdate = std::make_unique<QTimer>();
    m_tmrUpdate->setSingleShot(true);
    m_tmrUpdate->setInterval(kRepaintMs);
    connect(m_tmrUpdate.get(), &QTimer::timeout, this, [this] {
        try {
            UpdateTimer_Action();
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });
    if (Open)
        Open();
}

// An attached bar's left edge bounds the view even while the bar is hidden, so the bar has to be
// placed before this is used.
int PXR_PagrinBaseViewer::ViewWidth() const {
    return m_vScroll ? m_vScroll->x() : width();
}

int PXR_PagrinBaseViewer::ViewHeight() const {
    return m_hScroll ? m_hScroll->y() : height();
}

void PXR_PagrinBaseViewer::LayoutSize(double& w, double& h) const {
    w = 0;
    h = 0;
    if (m_aroVisiblePage.empty())
        return;
    // Width and height are maxima taken separately and may come from different pages. A width of
    // 600 at scale 1.25 gives 750, and 760 with the margin.
    for (const PagePtr& page : m_aroVisiblePage) {
        w = std::max(w, std::ceil(page->Width() * m_dScale));
        h = std::max(h, std::ceil(page->Height() * m_dScale));
    }
    w += kMargin;
    h += kMargin;
}

double PXR_PagrinBaseViewer::LayoutWidth() const {
    double w, h;
    LayoutSize(w, h);
    return w;
}

double PXR_PagrinBaseViewer::LayoutHeight() const {
    double w, h;
    LayoutSize(w, h);
    return h;
}

void PXR_PagrinBaseViewer::UpdateScrollbarPosition(QScrollBar* bar, int left, int top, int w, int h) {
    const QRect wanted(left, top, w, h);
    if (bar->geometry() != wanted)
        bar->setGeometry(wanted);
}

void PXR_PagrinBaseViewer::UpdateScrollbarValues(QScrollBar* bar, bool enabled, int value, int maximum) {
    if (bar->value() != value)
        bar->setValue(value);
    // Lowering the maximum below the value makes Qt clamp the value and emit valueChanged, which
    // brings the stored offset back into range before the page is drawn.
    if (bar->maximum() != maximum)
        bar->setMaximum(maximum);
    if (bar->isEnabled() != enabled)
        bar->setEnabled(enabled);
}

void PXR_PagrinBaseViewer::UpdateVerticalScrollbar() {
    QScrollBar* v = m_vScroll;
    if (!v)
        return;
    const int barWidth = v->width();
    int h = height() - 2;
    if (m_hScroll)
        h -= m_hScroll->height();
    UpdateScrollbarPosition(v, width() - barWidth - 1, 1, barWidth, h);
    const int layout = toInt(LayoutHeight());
    bool enabled = false;
    int value = 0;
    int maximum = 0;
    if (ViewHeight() < layout) {
        enabled = true;
        value = m_iScrollY;
        // The extra margin leaves a gap below the page at full scroll: a page 800 high has layout
        // 810, and with 283 visible the maximum is 537. ViewTop is then 10 - 537 = -527, so the
        // page ends at 273, 10 above the visible bottom.
        maximum = layout - ViewHeight() + kMargin;
    } else if (m_iScrollY != 0) {
        m_iScrollY = 0;
        Update();
    }
    UpdateScrollbarValues(v, enabled, value, maximum);
    if (v->isHidden())
        v->setVisible(true);
}

void PXR_PagrinBaseViewer::UpdateHorizontalScrollbar() {
    QScrollBar* z = m_hScroll;
    if (!z)
        return;
    const int barHeight = z->height();
    int w = width() - 2;
    if (m_vScroll)
        w -= m_vScroll->width();
    const QRect before = z->geometry();
    UpdateScrollbarPosition(z, 1, height() - barHeight - 1, w, barHeight);
    // The vertical bar read the visible height before this bar moved: look again.
    if (z->geometry() != before && m_vScroll)
        Update();
    const int layout = toInt(LayoutWidth());
    bool enabled = false;
    int value = 0;
    int maximum = 0;
    if (ViewWidth() < layout) {
        enabled = true;
        value = m_iScrollX;
        maximum = layout - ViewWidth() + kMargin;
    } else if (m_iScrollX != 0) {
        m_iScrollX = 0;
        Update();
    }
    UpdateScrollbarValues(z, enabled, value, maximum);
    if (z->isHidden())
        z->setVisible(true);
}

void PXR_PagrinBaseViewer::paintEvent(QPaintEvent* e) {
    try {
        QPainter g(this);
        // A scroll bar that repaints itself asks for what lies under it: the picture as it
        // stands serves, so the bars' own repaints do not draw the page again.
        QRegion outside(rect());
        for (QScrollBar* bar : {static_cast<QScrollBar*>(m_vScroll), static_cast<QScrollBar*>(m_hScroll)})
            if (bar && !bar->isHidden())
                outside -= bar->geometry();
        // fitPicture() runs first and may replace the picture; a new one has nothing drawn in it,
        // so the shortcut needs an unchanged size and ratio.
        if (!fitPicture(m_pictBuffer, size(), devicePixelRatioF()) && !e->region().intersects(outside)) {
            g.drawImage(QPointF(0, 0), m_pictBuffer);
            return;
        }
        Render(g);
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}

void PXR_PagrinBaseViewer::Render(QPainter& g) {
    // Vertical before horizontal: the horizontal range uses ViewWidth(), which reads the vertical
    // bar's new position. Signals from the bars only schedule another paint.
    UpdateVerticalScrollbar();
    UpdateHorizontalScrollbar();
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    fitPicture(m_pictBuffer, size(), devicePixelRatioF());
    {
        // The enclosing block ends this painter before the picture is copied to the control.
        QPainter b(&m_pictBuffer);
        b.fillRect(QRect(0, 0, w, h), SystemColors::fromSystemValue(kSurround));
        if (!m_aroVisiblePage.empty())
            RenderSinglePage(b, m_aroVisiblePage.front());
        // The hook draws over the page but under the corner and the frame, in the control's
        // pixels.
        if (Paint)
            Paint(b);
        const QColor frame = SystemColors::fromSystemValue(kFrame);
        if (m_hScroll && m_vScroll && !m_hScroll->isHidden() && !m_vScroll->isHidden()) {
            const int x = m_vScroll->x();
            const int y = m_hScroll->y();
            b.fillRect(QRect(x, y, w - x, h - y), frame);
        }
        // A one-pixel frame inside the control's edge.
        b.setPen(QPen(frame, 1));
        b.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so the half-pixel inset makes it cover exactly the
        // outermost pixels.
        b.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    }
    RenderMask();
    // The scroll bars are children and Qt paints them over the viewer, as the mask intends.
    g.drawImage(QPointF(0, 0), m_pictBuffer);
}

void PXR_PagrinBaseViewer::RenderMask() {
    // Takes the buffer's ratio, so mask and buffer match pixel for pixel.
    fitPicture(m_pictMask, size(), m_pictBuffer.devicePixelRatio());
    m_pictMask.fill(Qt::black);
    QPainter m(&m_pictMask);
    for (QScrollBar* bar : {static_cast<QScrollBar*>(m_vScroll), static_cast<QScrollBar*>(m_hScroll)})
        if (bar && !bar->isHidden())
            m.fillRect(bar->geometry(), Qt::white);
}

void PXR_PagrinBaseViewer::RenderSinglePage(QPainter& g, const PagePtr& page) {
    if (!page)
        return;
    PXR_Pagrin::View view;
    const double layoutWidth = LayoutWidth();
    // A layout that fits is centred, but never closer to the left edge than the margin: in a view
    // of 383, layout 210 gives 191.5 - 105 = 86.5, cut to 86, while layout 380 gives 1.5, raised
    // to 10.
    if (layoutWidth <= double(ViewWidth()))
        view.ViewLeft = toInt(std::max(ViewWidth() / 2.0 - layoutWidth / 2, double(kMargin)) - m_iScrollX);
    else
        view.ViewLeft = kMargin - m_iScrollX;
    view.ViewTop = kMargin - m_iScrollY;
    view.Scale = m_dScale;
    m_oPageView = view;
    PXR_Pagrin::GraphicsRenderer renderer(&g);
    PXR_Pagrin::Render(page.get(), &renderer, view);
}

void PXR_PagrinBaseViewer::HorizontalScrollbar_ValueChanged(int value) {
    m_iScrollX = value;
    Refresh();
}

void PXR_PagrinBaseViewer::VerticalScrollbar_ValueChanged(int value) {
    m_iScrollY = value;
    Refresh();
}

void PXR_PagrinBaseViewer::wheelEvent(QWheelEvent* e) {
    try {
        // Pixels, positive right and down: a touch pad's pixels as they come, a wheel's
        // notches (120 units each) as the platform's lines.
        QPoint delta = -e->pixelDelta();
        if (delta.isNull())
            delta = -e->angleDelta() * kPixelsPerNotch / 120;
        const QPoint at = e->position().toPoint();
        Event_MouseWheel(at.x(), at.y(), delta.x(), delta.y());
        e->accept();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}

bool PXR_PagrinBaseViewer::Event_MouseWheel(int x, int y, int deltaX, int deltaY) {
    if (MouseWheel && MouseWheel(x, y, deltaX, deltaY))
        return true;
    // Only the bar is moved; it limits the value to its range, and its valueChanged updates the
    // offset and asks for the paint.
    if (deltaY != 0 && m_vScroll && !m_vScroll->isHidden())
        m_vScroll->setValue(m_vScroll->value() + deltaY);
    if (deltaX != 0 && m_hScroll && !m_hScroll->isHidden())
        m_hScroll->setValue(m_hScroll->value() + deltaX);
    return true;
}

PXR_Pagrin::ItemList PXR_PagrinBaseViewer::ItemsAtPoint(int x, int y) const {
    PXR_Pagrin::ItemList result;
    if (m_aroVisiblePage.empty() || !m_oPageView)
        return result;
    const double px = m_oPageView->XFromViewX(x);
    const double py = m_oPageView->YFromViewY(y);
    // The cast yields null for items that are not IPlaced, which leaves them out.
    for (const PXR_Pagrin::ItemPtr& item : PXR_Pagrin::ItemsAtPoint(m_aroVisiblePage.front().get(), px, py))
        if (dynamic_cast<PXR_Pagrin::IPlaced*>(item.get()))
            result.push_back(item);
    return result;
}
