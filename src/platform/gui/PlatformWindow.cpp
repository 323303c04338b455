#include "platform/gui/PlatformWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace {
// Edges and overlaps in 64 bits: an int left plus an int width cannot overflow there.
struct Span {
    qint64 start;
    qint64 length;
};

qint64 overlap(Span a, Span b) {
    return std::max<qint64>(0, std::min(a.start + a.length, b.start + b.length) - std::max(a.start, b.start));
}

// The area the window lands on: the one it overlaps most, the first on a tie or on none.
const QRect& landingArea(Span x, Span y, const QList<QRect>& areas) {
    qsizetype best = 0;
    qint64 bestOverlap = 0;
    for (qsizetype i = 0; i < areas.size(); ++i) {
        const QRect& a = areas[i];
        const qint64 covered = overlap(x, {a.left(), a.width()}) * overlap(y, {a.top(), a.height()});
        if (covered > bestOverlap) {
            best = i;
            bestOverlap = covered;
        }
    }
    return areas[best];
}

// Fits one dimension into the area's: no longer than it, and wholly inside it.
Span fitSpan(Span wanted, qint64 areaStart, qint64 areaLength) {
    const qint64 length = std::clamp<qint64>(wanted.length, 1, std::max<qint64>(1, areaLength));
    const qint64 start =
        std::clamp<qint64>(wanted.start, areaStart, areaStart + std::max<qint64>(0, areaLength - length));
    return {start, length};
}

bool opensActive(const QWidget& window) {
    switch (window.windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        break;
    }
    return !window.testAttribute(Qt::WA_ShowWithoutActivating) &&
           !window.testAttribute(Qt::WA_DontShowOnScreen) &&
           !window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) &&
           !window.testAttribute(Qt::WA_X11DoNotAcceptFocus);
}

// The first control of the window's tab chain that takes the keyboard, as Tab would reach it.
QWidget* firstFocusStop(QWidget& window) {
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(&window) &&
            w->window() == &window && !w->focusProxy())
            return w;
    }
    return nullptr;
}

void activate(QWidget& window) {
    window.raise();
    // Before the window is mapped the window system cannot activate it yet; Qt keeps the
    // request and makes it once the window is on the screen.
    window.activateWindow();
    if (!window.focusWidget()) {
        if (QWidget* first = firstFocusStop(window))
            first->setFocus(Qt::ActiveWindowFocusReason);
    }
}

class OpeningWindowActivator final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A spontaneous show is the window system bringing a window back (from the
        // minimized state); it activates that window itself if it means to.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && opensActive(*widget))
                activate(*widget);
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void PlatformWindow::activateWindowsAsTheyOpen() {
    static QPointer<OpeningWindowActivator> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new OpeningWindowActivator(app);
    app->installEventFilter(installed);
}

void PlatformWindow::centreOver(QWidget* window, const QWidget* over) {
    if (!window || !over)
        return;
    const QWidget* host = over->window();
    const QRect hostFrame = host->frameGeometry();
    // A window not yet shown has no frame: the window manager is likely to give it one like
    // the host's.
    QMargins frame;
    if (const QWindow* handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        frame = handle->frameMargins();
    else if (const QWindow* hostHandle = host->windowHandle())
        frame = hostHandle->frameMargins();
    QRect place(QPoint(0, 0), window->size().grownBy(frame));
    place.moveCenter(hostFrame.center());
    if (const QScreen* screen = QGuiApplication::screenAt(hostFrame.center()); screen) {
        const QRect area = screen->availableGeometry();
        place.moveLeft(
            std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - place.width() + 1)));
        place.moveTop(
            std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() - place.height() + 1)));
    }
    window->move(place.topLeft());
}

void PlatformWindow::zoom(QWidget* widget) {
    if (!widget)
        return;
    QWidget* window = widget->window();
    if (window->isMaximized() && window->isVisible())
        return;
    window->showMaximized();
}

bool PlatformWindow::isMinimized(const QWidget* widget) {
    return widget && widget->window()->isMinimized();
}

void PlatformWindow::bringToFront(QWidget* window) {
    if (!window)
        return;
    // Showing a minimized window alone leaves it minimized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QRect PlatformWindow::fitOnScreens(const WindowPlace& wanted, const QList<QRect>& areas, QSize fallback) {
    const QList<QRect> usable =
        areas.isEmpty() ? QList<QRect>{QRect(QPoint(0, 0), fallback.expandedTo(QSize(1, 1)))} : areas;
    // A size below 1 is no size: take the fallback's (1 only to choose the area by).
    Span x{wanted.left, wanted.width >= 1 ? wanted.width : std::max(fallback.width(), 0)};
    Span y{wanted.top, wanted.height >= 1 ? wanted.height : std::max(fallback.height(), 0)};
    const QRect& area = landingArea({x.start, std::max<qint64>(x.length, 1)},
                                    {y.start, std::max<qint64>(y.length, 1)}, usable);
    if (x.length < 1)
        x.length = area.width();
    if (y.length < 1)
        y.length = area.height();
    x = fitSpan(x, area.left(), area.width());
    y = fitSpan(y, area.top(), area.height());
    return {static_cast<int>(x.start), static_cast<int>(y.start), static_cast<int>(x.length),
            static_cast<int>(y.length)};
}

void PlatformWindow::placeOnScreen(QWidget* window, const WindowPlace& wanted) {
    if (!window)
        return;
    // The frame, once the window system has given the window one, must fit as well.
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry().marginsRemoved(frame));
    const WindowPlace current = placeOf(*window);
    window->setGeometry(fitOnScreens(wanted, areas, QSize(current.width, current.height)));
}

PlatformWindow::WindowPlace PlatformWindow::placeOf(const QWidget& window) {
    const QRect r = window.geometry();
    // Unsigned differences wrap instead of overflowing; a real size always fits an int.
    const auto length = [](int first, int last) {
        return static_cast<int>(static_cast<std::uint32_t>(last) - static_cast<std::uint32_t>(first) + 1u);
    };
    return {r.left(), r.top(), length(r.left(), r.right()), length(r.top(), r.bottom())};
}
