#pragma once

#include <QTimer>
#include <QtGlobal>

#include <functional>

class RXDocument;
class RXParagraph;

// A main-thread timer that spreads work over the document's paragraphs, one paragraph per
// firing. A pass over n paragraphs takes n + 1 firings: one per paragraph, and one that
// finds no paragraph and ends the pass (or starts the next one, when a restart was asked
// for during it). The timer is off until restarted and goes off again after its last pass.
class RXBaseTimer : public QTimer {
    Q_OBJECT
public:
    // Off, working for `doc`, firing every `period` milliseconds once restarted.
    RXBaseTimer(RXDocument* doc, int period);

    // Off for good: the document is dropped, so later firings do nothing.
    void kill();
    // Asks for a pass: starts one when the timer is off, or one more after the current one.
    void restart();

    // What a firing does; public so that a pass can be driven without an event loop.
    virtual void Action() = 0;

    RXDocument* doc = nullptr;
    // The paragraph the next firing works on.
    qint64 index = 0;
    // A restart came while a pass was running.
    bool needsRestart = false;

protected:
    // One firing with `work` as the paragraph's share. A paragraph whose work throws is
    // logged and passed over: retrying it would keep the timer on it until killed.
    void tick(const std::function<void(RXParagraph&)>& work);
};
