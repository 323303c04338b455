#include "ui/dialogs/ModalLoop.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace {
class HideWatcher final : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop) : mLoop(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Destroy)
            mLoop.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& mLoop;
};
} // namespace

void showModalUntilClosed(QWidget& window) {
    QEventLoop loop;
    HideWatcher watcher(loop);
    QPointer<QWidget> guard(&window);
    window.installEventFilter(&watcher);
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    if (window.isVisible())
        loop.exec();
    if (guard)
        guard->removeEventFilter(&watcher);
}
