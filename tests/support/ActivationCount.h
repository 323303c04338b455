#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the activations a window receives from now on. A window that must never have had the
// keyboard, even for a moment, shows it by this count: a look at the end would miss a hand-over
// that went on to another window.
class ActivationCount final : public QObject {
public:
    explicit ActivationCount(const QWidget* window) : mWindow(window) { qApp->installEventFilter(this); }
    int count() const { return mCount; }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == mWindow && event->type() == QEvent::WindowActivate)
            ++mCount;
        return false;
    }

private:
    const QWidget* mWindow;
    int mCount = 0;
};
