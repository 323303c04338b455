#pragma once

#include <QTimer>

class RXCustom;

// Drives a custom object's idle calls while it has the focus. A main-thread timer: the
// object sets its interval and starts it; each firing calls the object's idle hook.
class RXCustomTimer : public QTimer {
    Q_OBJECT
public:
    // Neither interval nor running state is set.
    explicit RXCustomTimer(RXCustom* owner);

    // What a firing does: the object's idle call.
    void Action();

    // The object whose idle call this timer drives; the object owns the timer.
    RXCustom* obj = nullptr;
};
