#pragma once

#include <QWidget>

class RichTextProxy;

// The hidden window whose one control, "Target", draws every rich-text item of every
// report renderer. One per run, made on the main thread at first use with its control
// opened at once, never shown, and destroyed while the application object still exists.
class TestProxyWindow : public QWidget {
    Q_OBJECT
public:
    TestProxyWindow();
    ~TestProxyWindow() override;

    RichTextProxy* Target() const { return target; }

    // The run's window, made now when it is not yet.
    static TestProxyWindow& tw();
    // Whether the run's window has been made.
    static bool isMade();

private:
    void applyTargetSettings();

    RichTextProxy* target;
};
