#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

// Answers modal boxes from inside their own event loop: each queued action runs on the
// next modal widget that shows. Stops when it goes out of scope.
class ModalDriver {
public:
    using Action = std::function<void(QWidget* modal)>;

    ModalDriver() {
        QObject::connect(&mTimer, &QTimer::timeout, [this] { poll(); });
    }

    void next(Action action) {
        mActions.push_back(std::move(action));
        mTimer.start(5);
    }
    // Modal widgets seen so far that actions ran on.
    int handled() const { return mHandled; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == mLast || mActions.empty())
            return;
        mLast = modal;
        Action action = std::move(mActions.front());
        mActions.pop_front();
        if (mActions.empty())
            mTimer.stop();
        ++mHandled;
        action(modal);
    }

    QTimer mTimer;
    std::deque<Action> mActions;
    QPointer<QWidget> mLast;
    int mHandled = 0;
};
