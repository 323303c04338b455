#pragma once

#include "KeyboardFixture.h"

#include "support/FakeClock.h"
#include "support/richtext/ForwardingHost.h"

#include <QTest>

// A shown control whose host is the shared forwarding host: real key and mouse events
// reach the control's own operations through it, as in the demo and the benchmarks. The
// clock stands still, so presses at one place count as one sequence until a test moves it.
class ForwardedControl : public KeyboardFixture {
protected:
    void openForwarded(const QStringList& paragraphs) {
        openShown(paragraphs);
        ForwardingHost::install(*control);
        control->events.DoubleClick = [this](qint64, qint64) { log << QStringLiteral("DoubleClick"); };
        control->events.SingleClick = [this](qint64, qint64) { log << QStringLiteral("SingleClick"); };
        showFocused();
    }

    void doubleClick(const QPoint& point) {
        QTest::mouseClick(control, Qt::LeftButton, {}, point);
        QTest::mouseDClick(control, Qt::LeftButton, {}, point);
        QTest::mouseRelease(control, Qt::LeftButton, {}, point);
    }

    FakeClock clock;
};
