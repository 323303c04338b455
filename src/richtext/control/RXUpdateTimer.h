#pragma once

#include <QTimer>

class RichText;

// Serves the control's deferred updates while it has the focus: edits only mark the
// control, and each firing carries out what is pending, so many edits between two firings
// cost one composition and one drawing.
class RXUpdateTimer : public QTimer {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 55;

    // Neither interval nor running state is set before start.
    explicit RXUpdateTimer(RichText* parent);
    ~RXUpdateTimer() override;

    // Repeats every period, after a full update.
    void start();
    // Stops, after a last full update.
    void stop();
    // What a firing does: the control's pending update.
    void Action();

    // The control to update; it owns the timer.
    RichText* parentControl = nullptr;
};
