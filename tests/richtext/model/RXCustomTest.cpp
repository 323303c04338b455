/*
 * Drives embedded host objects through opening, focus, idle periods, mouse input and painting, and
 * checks what reaches the host. The tests go in through the public call methods and
 * drawForeground, and HostObject's overrides append a line to its event list, so one comparison
 * covers order and coordinates. What the host answers, such as its idle period, is set on the
 * object beforehand. Mouse positions are turned into local ones from where the object was last
 * drawn, so those tests draw first and then clear the list. Double clicks are timed by a fake
 * clock against a fixed interval.
 */
#include "ModelFixture.h"

#include "core/UnhandledExceptions.h"
#include "richtext/model/RXCustom.h"
#include "richtext/model/RXCustomTimer.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>

#include <stdexcept>

namespace {

// A host object that records its events and answers what the test sets.
class HostObject : public RXCustom {
public:
    using RXCustom::RXCustom;

    // Idle period in milliseconds, answered when focus arrives. Empty or 0 means that no timer is
    // started.
    std::optional<qint64> gotFocus;
    // The next period, answered at each firing. Empty or 0 keeps the period already running.
    std::optional<qint64> idle;
    QStringList events;
    QColor paintColor = Qt::blue;
    bool throwOnIdle = false;

protected:
    // Unlike the other overrides, this one records nothing, so focus leaves no trace in the event
    // list.
    std::optional<qint64> GotFocus() override { return gotFocus; }
    std::optional<qint64> Idle() override {
        // Recorded before the throw, so a firing that fails is still seen.
        events << QStringLiteral("Idle");
        if (throwOnIdle)
            throw std::runtime_error("host");
        return idle;
    }
    void LostFocus() override { events << QStringLiteral("LostFocus"); }
    void MouseDown(qint64 x, qint64 y) override { events << QStringLiteral("MouseDown %1 %2").arg(x).arg(y); }
    void MouseUp(qint64 x, qint64 y) override { events << QStringLiteral("MouseUp %1 %2").arg(x).arg(y); }
    void MouseEnter() override { events << QStringLiteral("MouseEnter"); }
    void MouseExit() override { events << QStringLiteral("MouseExit"); }
    void MouseMove(qint64 x, qint64 y) override { events << QStringLiteral("MouseMove %1 %2").arg(x).arg(y); }
    // The two wheel amounts are neither named nor recorded. The true answer says the event was
    // taken, which callMouseWheel passes back.
    std::optional<bool> MouseWheel(qint64 x, qint64 y, qint64, qint64) override {
        events << QStringLiteral("MouseWheel %1 %2").arg(x).arg(y);
        return true;
    }
    void Open() override { events << QStringLiteral("Open"); }
    void Paint(QPainter& g, bool printing, double scale) override {
        // The flag prints as 0 or 1, so "Paint 0 1" means on screen at scale 1.
        events << QStringLiteral("Paint %1 %2").arg(printing).arg(scale);
        // A square of just 2 by 2 pixels, so that pixels beyond it show what was there before the
        // host painted.
        g.fillRect(0, 0, 2, 2, paintColor);
    }
};

class RXCustomTest : public ModelFixture {
protected:
    // The double-click interval belongs to the whole application, so the old value is kept and put
    // back by the destructor. Otherwise later tests would run with 500 ms.
    RXCustomTest() {
        savedInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(500);
    }
    ~RXCustomTest() override { QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedInterval); }

    // Creating through make already delivers Open and a first Paint, so the list is not empty on
    // return.
    std::shared_ptr<HostObject> object(qint64 w = 40, qint64 h = 50) {
        return RXCustom::make<HostObject>(&control, w, h, true);
    }

    // Steps are in seconds: advance(0.2) is 200 ms against the interval of 500.
    FakeClock clock;
    int savedInterval = 0;
};

TEST_F(RXCustomTest, opensAndPaintsItsSourcePictureOnce) {
    auto o = object(1, 2);
    EXPECT_EQ(o->events, QStringList({QStringLiteral("Open"), QStringLiteral("Paint 0 1")}));
    // Asked for 1 by 2, the object has a source picture of 3 by 3. Pixel (0, 0) lies in the host's
    // square and is blue, (2, 2) lies outside it and is white.
    EXPECT_EQ(o->getOriginalPicture().size(), QSize(3, 3));
    EXPECT_EQ(o->getOriginalPicture().pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(o->getOriginalPicture().pixel(2, 2), 0xFFFFFFFFu);
}

TEST_F(RXCustomTest, idleTimerFollowsFocusAndTheHostsPeriods) {
    auto o = object();
    o->callGotFocus();
    EXPECT_EQ(o->getIdleTimer(), nullptr) << "no period, no timer";
    o->gotFocus = 0;
    o->callGotFocus();
    EXPECT_EQ(o->getIdleTimer(), nullptr);
    o->gotFocus = 250;
    o->callGotFocus();
    RXCustomTimer* timer = o->getIdleTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 250);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->obj, o.get());
    o->idle = 1000;
    // Action is called directly, so the test need not wait for the period to pass.
    timer->Action();
    EXPECT_EQ(timer->interval(), 1000);
    o->idle = 0;
    timer->Action();
    EXPECT_EQ(timer->interval(), 1000);
    o->idle.reset();
    timer->Action();
    EXPECT_EQ(timer->interval(), 1000);
    // Set by hand to show that losing focus clears the mouse state along with the timer.
    o->mouseInside = true;
    o->callLostFocus();
    EXPECT_EQ(o->getIdleTimer(), nullptr);
    EXPECT_FALSE(o->isMouseInsideControl());
    EXPECT_EQ(o->events.last(), QStringLiteral("LostFocus"));
    // There is no timer any more, and the call must still return normally.
    o->callIdle();
}

TEST_F(RXCustomTest, aHostExceptionInAFiringStaysInsideTheTimer) {
    auto o = object();
    o->gotFocus = 1;
    o->callGotFocus();
    o->throwOnIdle = true;
    // Called directly, Action lets the host's exception through to its caller.
    EXPECT_THROW(o->getIdleTimer()->Action(), std::runtime_error);
    // Fired by the event loop, the exception goes to the application's handling.
    int handled = 0;
    UnhandledExceptions::setHandler([&](const std::exception*) { ++handled; });
    // With interval 0 the timer is due as soon as events are processed. The loop gives it up to
    // five passes instead of relying on one.
    o->getIdleTimer()->setInterval(0);
    for (int i = 0; i < 5 && handled == 0; ++i)
        QCoreApplication::processEvents();
    // The handler refers to a local variable, so it must be removed before the test returns.
    UnhandledExceptions::setHandler({});
    EXPECT_GE(handled, 1);
}

// Clicks fall at 0, 0.2, 0.4 and 0.6 seconds. The second and third are within 0.5 of the first and
// count as double clicks. The fourth is not, although just 0.2 after the third, and starts a new
// count.
TEST_F(RXCustomTest, doubleClicksCountFromTheFirstClick) {
    auto o = object();
    o->callMouseDown(0, 0);
    EXPECT_TRUE(control.doubleClickedObjects.isEmpty());
    clock.advance(0.2);
    o->callMouseDown(0, 0);
    EXPECT_EQ(control.doubleClickedObjects.size(), 1);
    clock.advance(0.2);
    o->callMouseDown(0, 0);
    EXPECT_EQ(control.doubleClickedObjects.size(), 2) << "still within the first click's interval";
    clock.advance(0.2);
    o->callMouseDown(0, 0);
    EXPECT_EQ(control.doubleClickedObjects.size(), 2) << "a new first click";
    EXPECT_EQ(control.doubleClickedObjects.first(), o.get());
    // A click at 0 with the left edge at -11 gives x 11. The top is baseline 0 minus height 50, so
    // y is 50. Double clicks still deliver MouseDown, hence four.
    EXPECT_EQ(o->events.count(QStringLiteral("MouseDown 11 50")), 4) << "never drawn: left -11, baseline 0";
}

TEST_F(RXCustomTest, mouseInputArrivesInLocalCoordinates) {
    auto o = object(40, 50);
    QImage picture(300, 300, QImage::Format_RGB32);
    {
        QPainter g(&picture);
        // Left edge 100 and baseline 200 with height 50 put the top at 150, so the point (110,
        // 160) is local (10, 10).
        o->drawForeground(&g, 0, 100, 200, 0, 300, 0, 0, false, 1.0);
    }
    o->events.clear();
    o->callMouseUp(110, 160);
    EXPECT_EQ(o->events, QStringList({QStringLiteral("MouseUp 10 10")}));
    EXPECT_TRUE(o->callMouseWheel(100, 150, 0, 3));
    EXPECT_EQ(o->events.last(), QStringLiteral("MouseWheel 0 0"));

    o->events.clear();
    // The width is 40 and local x 40 still counts as inside, while 41 is outside. Leaving sends
    // MouseExit once, but movement goes on being reported.
    o->callMouseMovement(140, 160);
    o->callMouseMovement(141, 160);
    o->callMouseMovement(141, 160);
    EXPECT_EQ(o->events, QStringList({QStringLiteral("MouseEnter"), QStringLiteral("MouseMove 40 10"),
                                      QStringLiteral("MouseExit"), QStringLiteral("MouseMove 41 10"),
                                      QStringLiteral("MouseMove 41 10")}));
    EXPECT_FALSE(o->callMouseDrag(120, 170)) << "an unimplemented drag is not taken";
}

TEST_F(RXCustomTest, pageViewIgnoresMovementOverOtherPages) {
    control.mode = 0;
    // Pages are stacked 1000 units apart: display y 1160 is page 1 at 160, and 160 is page 0 at
    // the same height. The object is drawn on page 1, so just the first of these reaches it.
    control.onConvertDisplayToPage = [](int x, int y, int& page, int& px, int& py) {
        page = y / 1000;
        px = x;
        py = y % 1000;
    };
    auto o = object();
    QImage picture(300, 300, QImage::Format_RGB32);
    {
        QPainter g(&picture);
        o->drawForeground(&g, 1, 100, 200, 0, 300, 0, 0, false, 1.0);
    }
    o->events.clear();
    EXPECT_FALSE(o->isPointOnSamePage(110, 160));
    o->callMouseMovement(110, 160);
    EXPECT_TRUE(o->events.isEmpty());
    EXPECT_TRUE(o->isPointOnSamePage(110, 1160));
    o->callMouseMovement(110, 1160);
    EXPECT_EQ(o->events, QStringList({QStringLiteral("MouseEnter"), QStringLiteral("MouseMove 10 10")}));
}

TEST_F(RXCustomTest, paintsOnScreenIntoItsPictureAndInPrintIntoAFreshOne) {
    auto o = object(20, 20);
    o->paintColor = Qt::green;
    QImage screen(100, 60, QImage::Format_RGB32);
    // Black, so that the white laid down under the host's painting can be told from untouched
    // screen.
    screen.fill(Qt::black);
    {
        QPainter g(&screen);
        o->drawForeground(&g, 0, 10, 30, 0, 100, 0, 0, false, 1.0);
        // Printed at scale 2, the 20 by 20 object covers 40 by 40: x from 50 to 89, and y from 10
        // to 49 above baseline 50. Pixel (90, 49) is the first one past it and stays black.
        o->drawForeground(&g, 0, 50, 50, 0, 100, 0, 0, true, 2.0);
    }
    savePicture(screen);
    EXPECT_EQ(o->getPicture().pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(screen.pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(screen.pixel(15, 15), 0xFFFFFFFFu) << "filled white before the host paints";
    EXPECT_EQ(screen.pixel(50, 10), 0xFF00FF00u) << "printed 40 × 40, bottom on the baseline";
    EXPECT_EQ(screen.pixel(89, 49), 0xFFFFFFFFu);
    EXPECT_EQ(screen.pixel(90, 49), 0xFF000000u);
    EXPECT_TRUE(o->events.contains(QStringLiteral("Paint 1 2")));

    o->paintColor = Qt::red;
    // Repaints the source picture with the new colour and asks the control both to compose and to
    // draw again.
    o->updateContents();
    EXPECT_EQ(o->getOriginalPicture().pixel(0, 0), 0xFFFF0000u);
    ASSERT_FALSE(control.updates.isEmpty());
    EXPECT_TRUE(control.updates.last().compose && control.updates.last().draw);
}

} // namespace
