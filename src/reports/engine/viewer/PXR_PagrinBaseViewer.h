#pragma once

#include "reports/engine/model/Forward.h"
#include "reports/engine/model/View.h"

#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace PXR_Pagrin {
class IPage;
}

// Shows report pages at a zoom: the first visible page is drawn through the screen renderer
// into a picture the size of the control (one pixel per device pixel, so as sharp at every
// device pixel ratio as the screen allows), on a grey surround inside a light frame. Two
// scroll bars may be attached; the viewer makes them its children, places them inside its
// right and bottom edges and sets their range from the layout. Repaint requests within
// 10 ms make one repaint. Main thread only.
class PXR_PagrinBaseViewer : public QWidget {
public:
    using PagePtr = std::shared_ptr<PXR_Pagrin::IPage>;

    explicit PXR_PagrinBaseViewer(QWidget* parent = nullptr);
    ~PXR_PagrinBaseViewer() override;

    // Pixels per point. A value equal to the stored one (within one unit in the last place)
    // changes nothing; another asks for a repaint.
    double Scale() const { return m_dScale; }
    void Scale(double value);

    std::vector<PagePtr>& VisiblePages() { return m_aroVisiblePage; }
    // Takes the pages in order, missing ones left out; does not repaint.
    void VisiblePages(const std::vector<PagePtr>* pages);

    QScrollBar* HorizontalScrollbar() const { return m_hScroll; }
    void HorizontalScrollbar(QScrollBar* bar);
    QScrollBar* VerticalScrollbar() const { return m_vScroll; }
    void VerticalScrollbar(QScrollBar* bar);

    // The placed items under a point of the control, as the page was last drawn; empty before
    // the first drawing.
    PXR_Pagrin::ItemList ItemsAtPoint(int x, int y) const;
    // The page view of the last drawing; none before the first.
    std::optional<PXR_Pagrin::View> View() const { return m_oPageView; }

    // Asks for one repaint, 10 ms on; nothing before the control has opened.
    void Update();

    // What the window placing the viewer (or a subclass) hears. MouseWheel's deltas are
    // pixels, positive right and down; returning true keeps the viewer from scrolling.
    std::function<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;
    std::function<void()> Open;
    std::function<void(QPainter& g)> Paint;

    // The layout in pixels: the largest page at the scale, plus a 10-pixel margin; 0 × 0
    // without pages.
    double LayoutWidth() const;
    double LayoutHeight() const;
    int ViewWidth() const;
    int ViewHeight() const;
    const QImage& Buffer() const { return m_pictBuffer; }
    const QImage& Mask() const { return m_pictMask; }
    int ScrollX() const { return m_iScrollX; }
    int ScrollY() const { return m_iScrollY; }

    // Wheel deltas in pixels: a notch is the platform's three lines of 20 pixels.
    static constexpr int kPixelsPerNotch = 3 * 20;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);
    void Event_Open();
    void Render(QPainter& g);

private:
    void LayoutSize(double& width, double& height) const;
    void RenderMask();
    void RenderSinglePage(QPainter& g, const PagePtr& page);
    void UpdateVerticalScrollbar();
    void UpdateHorizontalScrollbar();
    static void UpdateScrollbarPosition(QScrollBar* bar, int left, int top, int width, int height);
    static void UpdateScrollbarValues(QScrollBar* bar, bool enabled, int value, int maximum);
    void UpdateTimer_Action();
    void HorizontalScrollbar_ValueChanged(int value);
    void VerticalScrollbar_ValueChanged(int value);
    void Refresh();

    std::vector<PagePtr> m_aroVisiblePage;
    double m_dScale = 1.0;
    QPointer<QScrollBar> m_hScroll;
    QPointer<QScrollBar> m_vScroll;
    QMetaObject::Connection mHConnection;
    QMetaObject::Connection mVConnection;
    int m_iScrollX = 0;
    int m_iScrollY = 0;
    std::optional<PXR_Pagrin::View> m_oPageView;
    QImage m_pictBuffer;
    QImage m_pictMask;
    std::unique_ptr<QTimer> m_tmrUpdate;
    bool mOpened = false;
};
