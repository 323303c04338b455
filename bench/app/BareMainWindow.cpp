// The floor of the start-up benchmark: a process that shows a bare main window carrying the
// program's own menu bar, at the program's design size, and leaves once that window has been
// painted the first time, as the program does under FULGARA_EXIT_AFTER_START=1.
#include "app/shell/MenuBar1.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

namespace {
constexpr int kDesignWidth = 900;
constexpr int kDesignHeight = 590;

class LeaveAfterFirstPaint final : public QObject {
public:
    explicit LeaveAfterFirstPaint(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Fulgara Simulator"));
    MenuBar1::instance().installOn(&window);
    auto* content = new QWidget(&window);
    content->setMinimumSize(kDesignWidth, kDesignHeight);
    window.setCentralWidget(content);
    new LeaveAfterFirstPaint(&window);
    window.show();
    return app.exec();
}
