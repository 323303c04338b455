#include "ui/dialogs/ModalLoop.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace {
class CloseWatcher final : public QObject {
public:
    CloseWatcher(QWidget& window, QEventLoop& loop) : mWindow(window), mLoop(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window the window system minimizes is hidden too, yet stays visible to the program:
        // only a close or the program's own hide has left it no longer visible.
        if (event->type() == QEvent::Destroy || (event->type() == QEvent::Hide && !mWindow.isVisible()))
            mLoop.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& mWindow;
    QEventLoop& mLoop;
};
} // namespace

void showModalUntilClosed(QWidget& window) {
    QEventLoop loop;
    CloseWatcher watcher(window, loop);
    QPointer<QWidget> guard(&window);
    window.installEventFilter(&watcher);
    window.setWindowModality(Qt::ApplicationModal);
    // A dialog to the window system: it has an owner, the window in front, which a window manager
    // keeps it over and minimizes with it. As a plain window it would stand alone, and a window
    // manager would leave the windows it holds on the screen, or hide and show them by rules of
    // its own, as it minimizes it.
    if (window.windowType() == Qt::Window)
        window.setWindowFlags((window.windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    window.show();
    if (window.isVisible())
        loop.exec();
    if (guard)
        guard->removeEventFilter(&watcher);
}
