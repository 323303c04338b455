#include "app/shell/WindowMenuItem.h"

#include "app/shell/WindowMenuWindow.h"
#include "platform/gui/PlatformWindow.h"

namespace {
// A title is shown as it stands: "&" would otherwise mark a mnemonic and vanish.
QString entryText(const QWidget& window) {
    return window.windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

WindowMenuItem::WindowMenuItem(WindowMenuWindow* window, QObject* parent) : QAction(parent), mWindow(window) {
    setText(entryText(*window));
    // Never checked: the menu does not mark the front window.
    setCheckable(false);
    connect(this, &QAction::triggered, this, &WindowMenuItem::Action);
}

WindowMenuWindow* WindowMenuItem::window() const {
    return mWindow;
}

bool WindowMenuItem::EnableMenu() {
    if (!mWindow || mWindow->isClosed())
        return false;
    setText(entryText(*mWindow));
    setEnabled(true);
    return true;
}

void WindowMenuItem::Action() {
    PlatformWindow::bringToFront(mWindow);
}
