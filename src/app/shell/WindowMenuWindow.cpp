#include "app/shell/WindowMenuWindow.h"

#include "core/PXR_Debug.h"
#include "app/shell/MenuBar1.h"
#include "app/shell/WindowMenuManager.h"
#include "platform/gui/PlatformWindow.h"
#include "prefs/Preferences.h"
#include "prefs/TransportText.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace {
// The windows made and not destroyed, in the order they were made or last opened again.
QList<WindowMenuWindow*>& livingWindows() {
    static QList<WindowMenuWindow*> list;
    return list;
}

// A field's number is the decimal number its text starts with, cut toward zero; a field
// without one counts 0.
int fieldNumber(const QString& field) {
    return static_cast<int>(std::clamp<qint64>(TransportText::ReadInteger(field), INT_MIN, INT_MAX));
}
} // namespace

WindowMenuWindow::WindowMenuWindow(QWidget* parent) : QMainWindow(parent) {
    livingWindows().append(this);
    MenuBar1& bar = MenuBar1::instance();
    bar.addWindowHandler(this, QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    bar.addWindowHandler(this, QStringLiteral("WindowMinimize"), [this] { return _WindowMinimize_Action(); });
    bar.addWindowHandler(this, QStringLiteral("WindowZoom"), [this] { return _WindowZoom_Action(); });
    bar.addWindowEnabler(this, [this] { Event_EnableMenuItems(); });
}

WindowMenuWindow::~WindowMenuWindow() {
    // Before the widget part goes: its destruction moves the focus, and the enabling code
    // bound to this window must not run on a half-destroyed window.
    MenuBar1::instance().removeWindow(this);
    livingWindows().removeAll(this);
}

QList<WindowMenuWindow*> WindowMenuWindow::openWindows() {
    QList<WindowMenuWindow*> windows;
    for (WindowMenuWindow* window : std::as_const(livingWindows())) {
        if (!window->isClosed())
            windows.append(window);
    }
    return windows;
}

void WindowMenuWindow::setSName(const QString&) {
    PXR_Debug::Assert(false, QStringLiteral("Illegal operation"));
}

QString WindowMenuWindow::GetClassName() const {
    if (mSname.isEmpty())
        mSname = QString::fromLatin1(metaObject()->className());
    return mSname;
}

bool WindowMenuWindow::MaximizeButton() const {
    return windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}

bool WindowMenuWindow::_FileClose_Action() {
    close();
    return true;
}

bool WindowMenuWindow::_WindowMinimize_Action() {
    WindowMenuManager::Minimize(this);
    return false;
}

bool WindowMenuWindow::_WindowZoom_Action() {
    WindowMenuManager::Zoom(this);
    return false;
}

void WindowMenuWindow::Event_EnableMenuItems() {
    MenuBar1& bar = MenuBar1::instance();
    bar.WindowMinimize()->setEnabled(true);
    bar.WindowZoom()->setEnabled(MaximizeButton());
    EnableMenuItems();
}

void WindowMenuWindow::Event_Open() {
    if (mClosed) {
        // Shown again after closing: it counts as a new window, last in the lists.
        mClosed = false;
        WindowMenuManager::Remove(this);
        livingWindows().removeAll(this);
        livingWindows().append(this);
    }
    WindowMenuManager::Add(this);
    mHasEntry = true;
}

bool WindowMenuWindow::event(QEvent* event) {
    // The entry comes when the window opens, before the subclass's own show handling runs, and
    // not when the object is made: a window made and never shown has none. Shown again after
    // being hidden (not closed), it keeps the entry it has.
    if (event->type() == QEvent::Show && (!mHasEntry || mClosed))
        Event_Open();
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::Close && event->isAccepted())
        mClosed = true;
    return result;
}

WindowGeometry WindowMenuWindow::geometryOf(const QWidget& window) {
    WindowGeometry g;
    const PlatformWindow::WindowPlace place = PlatformWindow::placeOf(window);
    g.left = place.left;
    g.top = place.top;
    g.width = place.width;
    g.height = place.height;
    g.minimized = PlatformWindow::isMinimized(&window);
    return g;
}

void WindowMenuWindow::SaveWindowPrefs() {
    Preferences::setWindowValue(GetClassName(), geometryOf(*this));
}

void WindowMenuWindow::LoadWindowPrefs() {
    const WindowGeometry current = geometryOf(*this);
    const QStringList fields = Preferences::WindowValue(GetClassName(), &current).split(QLatin1Char(';'));
    const auto field = [&fields](int number) {
        return number <= fields.size() ? fieldNumber(fields[number - 1]) : 0;
    };
    int top = field(2);
    // Never above the usable area of the first screen, where the title bar could not be reached.
    if (const QList<QScreen*> screens = QGuiApplication::screens(); !screens.isEmpty())
        top = std::max(top, screens.first()->availableGeometry().top());
    // A stored place far off every screen or larger than one would hide the window, or
    // overflow its edges and ask for a window of many gigabytes.
    PlatformWindow::placeOnScreen(this, {field(1), top, field(4), field(3)});
}

void WindowMenuWindow::SetWindowFilePXR(const QString& file) {
    xAssociatedFileWin32 = file;
}
