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
    window.show();
    if (window.isVisible())
        loop.exec();
    if (guard)
        guard->removeEventFilter(&watcher);
}
