/*
 * Checks when a buffered canvas renders its content and when it merely shows the stored picture
 * again. A counting subclass separates the two: Event_Paint() counts renders, paintEvent() counts
 * passes, and createPicture() counts pictures and can be made to fail. Most tests show the canvas,
 * let pending events finish, note the counters and then compare differences, because the number of
 * renders during showing is not fixed. The remaining ones cover the state before showing, the
 * fallbacks and exceptions.
 */
#include "app/controls/BufferedCanvas.h"
#include "core/UnhandledExceptions.h"
#include "support/TimeRoom.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Fills itself with `colour` and counts its renders (Paint) and its paint passes.
class CountingCanvas : public BufferedCanvas {
public:
    int renders = 0;
    int passes = 0;
    QColor colour = Qt::red;
    QPaintDevice* lastDevice = nullptr;
    QSize lastDeviceSize;
    // A marker with non-zero alpha, so a check for alpha 0 cannot pass unless a render on a
    // picture has replaced it.
    QRgb pixelBeforeDrawing = 0x12345678;
    bool failAt32 = false;
    bool failAt16 = false;
    bool throwInPaint = false;
    mutable int created = 0;

    using BufferedCanvas::BufferedCanvas;

protected:
    void Event_Paint(QPainter& g) override {
        ++renders;
        lastDevice = g.device();
        lastDeviceSize = QSize(g.device()->width(), g.device()->height());
        // The cast gives null when the canvas draws on itself, and the marker then stays.
        if (auto* picture = dynamic_cast<QImage*>(g.device()))
            pixelBeforeDrawing = picture->pixel(0, 0);
        // Thrown after the render is counted and before anything is filled.
        if (throwInPaint)
            throw std::runtime_error("chart data missing");
        g.fillRect(rect(), colour);
        BufferedCanvas::Event_Paint(g);
    }
    void paintEvent(QPaintEvent* e) override {
        ++passes;
        BufferedCanvas::paintEvent(e);
    }
    QImage createPicture(const QSize& size, int depth) const override {
        ++created;
        if ((depth == 32 && failAt32) || (depth == 16 && failAt16))
            return {};
        return BufferedCanvas::createPicture(size, depth);
    }
};

// Grabbing runs a paint pass of its own, so tests that count passes must compare the counters
// before calling this.
QColor shownColour(QWidget& w) {
    return w.grab().toImage().pixelColor(w.width() / 2, w.height() / 2);
}

class BufferedCanvasTest : public ::testing::Test {
protected:
    CountingCanvas canvas;

    void showAndSettle() {
        canvas.resize(40, 20);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas, TimeRoom::ms(5000)));
        // Paint events still waiting after exposure would otherwise be counted against the test's
        // own action.
        QCoreApplication::processEvents();
    }
};

TEST_F(BufferedCanvasTest, IsUnbufferedUntilItOpensAndOpensOnce) {
    int opened = 0;
    QObject::connect(&canvas, &BufferedCanvas::Open, [&] { ++opened; });
    EXPECT_FALSE(canvas.RequiresBuffering());
    // Before opening, a refresh must not render.
    canvas.Refresh(false);
    EXPECT_EQ(canvas.renders, 0);
    showAndSettle();
    // The second show must not emit Open again.
    canvas.hide();
    canvas.show();
    EXPECT_TRUE(canvas.RequiresBuffering());
    EXPECT_EQ(opened, 1);
}

TEST_F(BufferedCanvasTest, PaintPassWithTheSameSizeShowsTheLastRenderWithoutRendering) {
    showAndSettle();
    const int renders = canvas.renders;
    ASSERT_GE(renders, 1);
    canvas.colour = Qt::blue; // would show if the pass rendered again
    const int passes = canvas.passes;
    canvas.repaint();
    EXPECT_EQ(canvas.passes, passes + 1);
    EXPECT_EQ(canvas.renders, renders);
    EXPECT_EQ(shownColour(canvas), QColor(Qt::red));
}

TEST_F(BufferedCanvasTest, ResizeRendersOnceOnANewBlankPictureOfTheNewSize) {
    showAndSettle();
    const int renders = canvas.renders;
    canvas.resize(50, 30);
    canvas.repaint();
    // The second pass finds a picture of the right size, so two passes cost one render.
    canvas.repaint();
    EXPECT_EQ(canvas.renders, renders + 1);
    EXPECT_EQ(canvas.lastDeviceSize, QSize(50, 30));
    // Alpha 0 before the host draws shows that the new picture starts out transparent.
    EXPECT_EQ(qAlpha(canvas.pixelBeforeDrawing), 0);
}

TEST_F(BufferedCanvasTest, RefreshWithEraseRendersNowAndShowsAtTheNextPass) {
    showAndSettle();
    const int renders = canvas.renders;
    const int passes = canvas.passes;
    canvas.colour = Qt::green;
    // The render happens inside the call, but the pass waits for the event loop, where it shows
    // the finished picture without rendering again.
    canvas.Refresh(true);
    EXPECT_EQ(canvas.renders, renders + 1);
    EXPECT_EQ(canvas.passes, passes);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas.passes, passes + 1);
    EXPECT_EQ(canvas.renders, renders + 1);
    EXPECT_EQ(shownColour(canvas), QColor(Qt::green));
}

TEST_F(BufferedCanvasTest, RefreshWithoutEraseShowsAtOnce) {
    showAndSettle();
    const int renders = canvas.renders;
    const int passes = canvas.passes;
    canvas.Refresh(false);
    EXPECT_EQ(canvas.renders, renders + 1);
    EXPECT_EQ(canvas.passes, passes + 1);

    // A refresh of a small area still costs one full render and one immediate pass.
    canvas.RefreshRect(0, 0, 5, 5, false);
    EXPECT_EQ(canvas.renders, renders + 2);
    EXPECT_EQ(canvas.passes, passes + 2);
}

TEST_F(BufferedCanvasTest, RefreshAtTheSameSizeRendersOnTheSamePictureBlankedAgain) {
    showAndSettle();
    const int created = canvas.created;
    for (int second = 0; second < 3; ++second) {
        canvas.pixelBeforeDrawing = 0x12345678;
        // Runs with erase on, off and on again, so both ways of refreshing must blank the picture.
        canvas.Refresh(second % 2 == 0);
        // The last render (red) is gone before the host draws again.
        EXPECT_EQ(qAlpha(canvas.pixelBeforeDrawing), 0) << second;
    }
    canvas.RefreshRect(0, 0, 5, 5, false);
    EXPECT_EQ(canvas.created, created);

    canvas.resize(60, 20);
    canvas.Refresh(false);
    // One new picture for the new size: the pass that follows the render reuses it.
    EXPECT_EQ(canvas.created, created + 1);
    EXPECT_EQ(canvas.lastDeviceSize, QSize(60, 20));
}

TEST_F(BufferedCanvasTest, PictureAndMaskBeforeTheFirstPaint) {
    canvas.resize(30, 10);
    // Polishing opens the canvas without showing it, so the calls below run without a paint pass.
    canvas.ensurePolished(); // opened, no picture yet
    EXPECT_EQ(canvas.Mask(), nullptr);
    canvas.Update(); // no picture: a full refresh
    EXPECT_EQ(canvas.renders, 1);
    EXPECT_EQ(canvas.lastDeviceSize, QSize(30, 10));
    ASSERT_NE(canvas.Mask(), nullptr);
    EXPECT_EQ(canvas.Mask()->size(), QSize(30, 10));
}

TEST_F(BufferedCanvasTest, BufferMakesAPictureWhenThereIsNone) {
    canvas.resize(30, 10);
    canvas.ensurePolished();
    auto* picture = dynamic_cast<QImage*>(canvas.Buffer());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(30, 10));
    // Asking for the buffer creates the picture but does not draw the content.
    EXPECT_EQ(canvas.renders, 0);
}

TEST_F(BufferedCanvasTest, StaysBufferedWhenOnly16BitPicturesCanBeMade) {
    canvas.failAt32 = true;
    showAndSettle();
    EXPECT_TRUE(canvas.RequiresBuffering());
    auto* picture = dynamic_cast<QImage*>(canvas.Buffer());
    ASSERT_NE(picture, nullptr);
    // The canvas asks for 32 bits first and accepts 16 when that fails, without giving up
    // buffering.
    EXPECT_EQ(picture->depth(), 16);
    EXPECT_EQ(shownColour(canvas), QColor(Qt::red));
}

TEST_F(BufferedCanvasTest, FallsBackToDrawingOnTheControlWhenNoPictureCanBeMade) {
    canvas.failAt32 = true;
    canvas.failAt16 = true;
    showAndSettle();
    EXPECT_FALSE(canvas.RequiresBuffering());
    EXPECT_EQ(canvas.lastDevice, static_cast<QPaintDevice*>(&canvas));
    // With no picture to offer, the buffer is the control itself, and there is no mask.
    EXPECT_EQ(canvas.Buffer(), static_cast<QPaintDevice*>(&canvas));
    EXPECT_EQ(canvas.Mask(), nullptr);
    // Unbuffered, every pass renders; the control never tries again.
    const int renders = canvas.renders;
    canvas.repaint();
    EXPECT_EQ(canvas.renders, renders + 1);
    EXPECT_EQ(shownColour(canvas), QColor(Qt::red));
}

TEST_F(BufferedCanvasTest, AnExceptionInPaintGoesToTheHandlerNotThroughTheEventLoop) {
    std::vector<std::string> reported;
    UnhandledExceptions::setHandler(
        [&](const std::exception* e) { reported.push_back(e ? e->what() : "?"); });
    canvas.throwInPaint = true;
    showAndSettle();
    canvas.Refresh(false);
    // Removed before the checks, because the handler refers to a local list and a failed ASSERT
    // would leave the test at once.
    UnhandledExceptions::setHandler({});
    ASSERT_FALSE(reported.empty());
    // Showing and refreshing may each report, so only the first message is compared.
    EXPECT_EQ(reported.front(), "chart data missing");
}
} // namespace
