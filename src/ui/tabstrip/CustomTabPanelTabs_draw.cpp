// The strip's painting through its back buffer, the slide after a removal and the mouse.
#include "ui/tabstrip/CustomTabPanelTabs.h"

#include "app/controls/EventGuard.h"
#include "platform/gui/TickCounter.h"
#include "ui/tabstrip/TabStripPictures.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
TabStripPictures::Picture picture(const char* name) {
    return TabStripPictures::picture(QLatin1String(name));
}
} // namespace

void CustomTabPanelTabs::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget is shown again after each hide; Event_Open sets the flag, so only the first show
    // opens the strip.
    if (!mDoubleBuffer)
        EventGuard::run([this] { Event_Open(); });
}

void CustomTabPanelTabs::Event_Open() {
    mDoubleBuffer = true;
    // Promises Qt that each paint covers the whole widget, so Qt does not erase it first.
    // Event_Paint keeps the promise by drawing a filled buffer over the full area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitSize();
    scrollRightIcn =
        std::make_unique<LittleMiscButton>(picture("moreTabsData"), picture("moreTabsMask"),
                                           picture("moreTabsMaskOver"), picture("moreTabsMaskClicked"));
    emit Open();
}

void CustomTabPanelTabs::paintEvent(QPaintEvent*) {
    EventGuard::run([this] {
        QPainter g(this);
        Event_Paint(g);
    });
}

void CustomTabPanelTabs::Event_Paint(QPainter& g) {
    CheckBackBuffer();
    // The buffer is kept between paints, so without the fill the former tabs would show through.
    mBackBuffer.fill(palette().color(QPalette::Window));
    {
        // The block ends this painter before the buffer is drawn to the widget.
        QPainter b(&mBackBuffer);
        Repaint(b);
    }
    // The target is given in logical pixels: at ratio 2 a strip of 300 x 30 has a buffer of 600 x
    // 60, drawn into 300 x 30.
    g.drawImage(QRect(0, 0, width(), height()), mBackBuffer);
}

void CustomTabPanelTabs::CheckBackBuffer() {
    // The buffer and the tabs' pictures hold as many pixels as the screen shows, so that
    // captions stay sharp on a screen of high density; the layout stays in logical pixels.
    const qreal ratio = devicePixelRatioF();
    const QSize logical(qMax(width(), 1), qMax(height(), 1));
    // Rounded to whole pixels: 301 x 31 at ratio 1.5 gives 452 x 47.
    const QSize pixels = (QSizeF(logical) * ratio).toSize();
    if (mBackBuffer.isNull() || mBackBuffer.size() != pixels || mBackBuffer.devicePixelRatio() != ratio) {
        mBackBuffer = QImage(pixels, QImage::Format_RGB32);
        mBackBuffer.setDevicePixelRatio(ratio);
        for (const auto& tab : tabs)
            tab->setPixelRatio(ratio);
        // A new strip size is noticed here, at the next paint, and the tabs get their new lengths
        // before they are drawn.
        sizeChanged();
    }
}

void CustomTabPanelTabs::Repaint() {
    // Painted before returning, so each frame of the slide shows while it runs.
    if (isVisible())
        repaint();
}

void CustomTabPanelTabs::Repaint(QPainter& g) {
    // An image reports its width in device pixels, while the painter works in logical ones: 600 at
    // ratio 2 gives 300.
    const int gw = qRound(g.device()->width() / g.device()->devicePixelRatio());
    const int gh = qRound(g.device()->height() / g.device()->devicePixelRatio());
    const int w = width();
    const int h = height();
    g.setPen(QColor::fromRgb(kEndLineColour));
    int buttonX = gw - 17;
    int buttonY = scrollRightIcn ? scrollRightIcn->y : 0;
    const int buttonH = scrollRightIcn ? scrollRightIcn->height() : 0;
    // Draws the separator band and picks the button's place. A facing outside 0 to 3 gets no band,
    // and the button keeps its y.
    switch (tabFacing) {
    case 0: {
        const auto sep = picture("tabSeparator");
        sep->paint(g, QRect(0, gh - sep->height(), w, sep->height()));
        g.drawLine(0, gh, 0, gh - sep->height());
        g.drawLine(w - 1, gh, w - 1, gh - sep->height());
        buttonY = 2;
        break;
    }
    case 1: {
        const auto sep = picture("tabSeparatorS");
        sep->paint(g, QRect(0, 0, w, sep->height()));
        g.drawLine(0, 0, 0, sep->height() - 1);
        g.drawLine(w - 1, 0, w - 1, sep->height() - 1);
        buttonY = gh - buttonH - 2;
        break;
    }
    case 2: {
        const auto sep = picture("tabSeparatorE");
        sep->paint(g, QRect(0, 0, sep->width(), h));
        g.drawLine(0, 0, sep->width() - 1, 0);
        g.drawLine(0, h - 1, sep->width() - 1, h - 1);
        buttonY = gh - buttonH - 2;
        break;
    }
    case 3: {
        const auto sep = picture("tabSeparatorW");
        sep->paint(g, QRect(gw - sep->width(), 0, sep->width(), h));
        g.drawLine(gw, 0, gw - sep->width(), 0);
        g.drawLine(gw, h - 1, gw - sep->width(), h - 1);
        // Here the band lies on the right, so the button moves left of it: with a width of 100 and
        // a band of 3, x is 79.
        buttonX = gw - 17 - sep->width() - 1;
        buttonY = gh - buttonH - 2;
        break;
    }
    default:
        break;
    }
    if (tabs.empty())
        return;

    // Drawing order is not index order, so the lowest hidden index is found by comparing: hidden
    // tabs met as 4, then 3, give 3.
    hiddenIndex = qint64(drawOrder.size()) - 1;
    bool someHidden = false;
    const size_t count = drawOrder.size();
    for (size_t i = 0; i < count; ++i) {
        CustomTab& t = *drawOrder[i];
        t.visible = tabFits(t);
        if (!t.visible) {
            someHidden = true;
            hiddenIndex = std::min(hiddenIndex, t.index());
        }
        // Only the last tab is painted as the front one, and coming last it covers its neighbours
        // where they overlap.
        t.paint(g, i + 1 == count);
    }
    if (scrollRightIcn) {
        scrollRightIcn->x = buttonX;
        scrollRightIcn->y = buttonY;
        // sizeChanged reads this through moreTabsShown at the next layout.
        scrollRightIcn->visible = someHidden;
        scrollRightIcn->paint(g, 0, 0);
    }
    // Painted last, so that the wash lies over band, tabs and button alike.
    if (!isActiveWindow() || !isEnabled()) {
        MaskedPicture wash(w, h);
        wash.fillMask(kWashMask);
        wash.paint(g, 0, 0);
    }
}

// Slides the tabs from `start` on towards `target`, returning only when the slide is over. From
// 180 to 90 the step is 12, so seven frames cover 84; the layout in doTabRemove makes up the other
// 6. When no tab follows the removed one, a single repaint is enough.
void CustomTabPanelTabs::animateTabsLeft(qint64 start, qint64 target) {
    if (start > tabCount() - 1) {
        Repaint();
        return;
    }
    const qint64 step = qint64(std::trunc(double(tabs[size_t(start)]->x() - target) / kAnimationFrames));
    qint64 lastTick = 0;
    for (int frame = 0; frame < kAnimationFrames; ++frame) {
        // All of them move by the same step, which keeps their distances.
        for (qint64 i = start; i < tabCount(); ++i)
            tabs[size_t(i)]->setX(tabs[size_t(i)]->x() - step);
        qint64 now = TickCounter::instance().ticks();
        // Holds each frame after the first until the tick count has moved on; otherwise the slide
        // would run as fast as painting allows.
        while (frame > 0 && now <= lastTick)
            now = TickCounter::instance().ticks();
        lastTick = now;
        Repaint();
    }
}

// The same slide along y, for the vertical facings.
void CustomTabPanelTabs::animateTabsUp(qint64 start, qint64 target) {
    if (start > tabCount() - 1) {
        Repaint();
        return;
    }
    const qint64 step = qint64(std::trunc(double(tabs[size_t(start)]->y() - target) / kAnimationFrames));
    qint64 lastTick = 0;
    for (int frame = 0; frame < kAnimationFrames; ++frame) {
        for (qint64 i = start; i < tabCount(); ++i)
            tabs[size_t(i)]->setY(tabs[size_t(i)]->y() - step);
        qint64 now = TickCounter::instance().ticks();
        while (frame > 0 && now <= lastTick)
            now = TickCounter::instance().ticks();
        lastTick = now;
        Repaint();
    }
}

bool CustomTabPanelTabs::Event_MouseDown(int px, int py) {
    if (!isEnabled())
        return false;
    currentActionTab = nullptr;
    // Tried before the tabs. The press counts as taken although currentActionTab stays null, and
    // that is how Event_MouseUp knows to pass the release to the button.
    if (scrollRightIcn && scrollRightIcn->mouseDown(px, py)) {
        // Shows the button's new state first, since the menu call returns only with an answer.
        Repaint();
        doContextualMissingTabs();
        return true;
    }
    const size_t count = drawOrder.size();
    // Runs from front to back, against the painting order, so that where tabs overlap the upper
    // one gets the press.
    for (size_t i = count; i-- > 0;) {
        if (drawOrder[i]->mouseDown(px, py)) {
            currentActionTab = drawOrder[i];
            break;
        }
    }
    Repaint();
    return currentActionTab != nullptr;
}

void CustomTabPanelTabs::Event_MouseDrag(int px, int py) {
    if (currentActionTab && currentActionTab->mouseDrag(px, py))
        Repaint();
}

void CustomTabPanelTabs::Event_MouseMove(int px, int py) {
    bool changed = false;
    // The call stands left of the `||` so that each tab hears of the move even after one has
    // changed; a tab the pointer has just left must learn of it too.
    for (qint64 i = 0; i < tabCount(); ++i)
        changed = tabs[size_t(i)]->mouseMove(px, py) || changed;
    if (changed)
        Repaint();
    else if (scrollRightIcn && scrollRightIcn->mouseMove(px, py))
        Repaint();
}

void CustomTabPanelTabs::Event_MouseExit() {
    // The point (-1, -1) lies outside the strip, so the button takes the pointer as gone.
    if (scrollRightIcn && scrollRightIcn->mouseMove(-1, -1))
        Repaint();
}

void CustomTabPanelTabs::Event_MouseUp(int px, int py) {
    if (!currentActionTab) {
        if (scrollRightIcn)
            scrollRightIcn->mouseUp(px, py);
    } else {
        // Read before mouseUp, so the answer does not depend on what the release does to the tab.
        const bool closing = currentActionTab->isClosing();
        const bool released = currentActionTab->mouseUp(px, py);
        // May free the tab and clear currentActionTab, so neither may be used after this call.
        if (closing && released)
            removeTab(currentActionTab->index());
        else if (released)
            setValue(currentActionTab->index());
    }
    Repaint();
}

void CustomTabPanelTabs::mousePressEvent(QMouseEvent* event) {
    EventGuard::run([&] {
        const QPoint p = event->position().toPoint();
        pressTaken = Event_MouseDown(p.x(), p.y());
    });
}

void CustomTabPanelTabs::mouseMoveEvent(QMouseEvent* event) {
    EventGuard::run([&] {
        const QPoint p = event->position().toPoint();
        // With a button held, a move is a drag and goes only to the pressed tab; hover states rest
        // until the release.
        if (event->buttons() != Qt::NoButton) {
            if (pressTaken)
                Event_MouseDrag(p.x(), p.y());
        } else {
            Event_MouseMove(p.x(), p.y());
        }
    });
}

void CustomTabPanelTabs::mouseReleaseEvent(QMouseEvent* event) {
    EventGuard::run([&] {
        // A release counts only after a press that hit a tab or the button; one that began on
        // empty strip is dropped.
        if (!pressTaken)
            return;
        pressTaken = false;
        const QPoint p = event->position().toPoint();
        Event_MouseUp(p.x(), p.y());
    });
}

void CustomTabPanelTabs::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    EventGuard::run([this] { Event_MouseExit(); });
}

void CustomTabPanelTabs::wheelEvent(QWheelEvent* event) {
    event->ignore(); // the wheel is not the strip's
}
