#pragma once

#include <QTimer>

class RichText;

// Blinks the control's caret while it has the focus: shown at the start and again at the
// first firing, so that it first stays for two periods, then alternating every period.
class RXInsertionPointTimer : public QTimer {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 333;

    // Neither interval nor running state is set before start.
    explicit RXInsertionPointTimer(RichText* parent);

    // Repeats every period and shows the caret at once.
    void start();
    // Stops and hides the caret.
    void stop();
    // What a firing does: hands the caret the state, then inverts the state.
    void Action();

    // The control whose caret blinks; it owns the timer.
    RichText* parentControl = nullptr;
    // What the next firing hands the caret.
    bool state = false;
};
