/*
 * Checks a button that paints one of two pictures and emits Action when the mouse is released. The
 * fixture fills the pictures with one colour each, so a single pixel tells which is showing, and
 * it records how often Action came and what the button showed at that moment. Events are sent to
 * the button once its window is exposed. The last test reads the screen instead, because what
 * remains of an earlier paint can be seen only there.
 */
#include "app/controls/SimpleButton.h"
#include "core/UnhandledExceptions.h"
#include "support/TimeRoom.h"

#include <QEnterEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
QImage filled(QColor colour) {
    // The same size as the fixture's button, so that the picture covers all of it.
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

class SimpleButtonTest : public ::testing::Test {
protected:
    SimpleButton button;
    int actions = 0;
    QColor shownAtAction;

    SimpleButtonTest() {
        button.pImageOff = filled(Qt::gray);
        button.pImageOn = filled(Qt::darkBlue);
        button.resize(20, 10);
        // Connected first and therefore called before any handler a test adds, as Qt calls slots
        // in the order of connection. The count is right even if a later handler throws.
        QObject::connect(&button, &SimpleButton::Action, [this] {
            ++actions;
            shownAtAction = shown();
        });
    }

    // ASSERT_TRUE ends only this helper, so a test goes on even when its window was never exposed.
    void showAndSettle() {
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, TimeRoom::ms(5000)));
        QCoreApplication::processEvents();
    }
    // grab paints the button anew, so this shows its present state and not what is on the screen.
    QColor shown() { return button.grab().toImage().pixelColor(5, 5); }
};

TEST_F(SimpleButtonTest, ShowsTheRestPictureOnItsFirstPaint) {
    showAndSettle();
    EXPECT_EQ(shown(), QColor(Qt::gray));
}

TEST_F(SimpleButtonTest, ShowsThePressedPictureWhileHeldAndActsOnRelease) {
    showAndSettle();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shown(), QColor(Qt::darkBlue));
    EXPECT_EQ(actions, 0);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(actions, 1);
    // Action comes first, while the pressed picture still shows.
    EXPECT_EQ(shownAtAction, QColor(Qt::darkBlue));
    EXPECT_EQ(shown(), QColor(Qt::gray));
}

TEST_F(SimpleButtonTest, ReleasingOutsideAfterPressingOnItStillActs) {
    showAndSettle();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // The point lies far outside the 20 by 10 button. A press on the button is enough, and the
    // place of the release does not matter.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(actions, 1);
}

TEST_F(SimpleButtonTest, PointsWithAFingerWhileTheMouseIsOverAndRestsWhenItLeaves) {
    showAndSettle();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // The pointer leaves while the button is still held, and the rest picture has to return
    // without a release.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(shown(), QColor(Qt::gray));
}

TEST_F(SimpleButtonTest, MissingPictureDrawsNothing) {
    button.pImageOff = QImage();
    showAndSettle();
    QImage target(20, 10, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::magenta);
    // DrawChildren alone leaves out the window background, so magenta can be covered only by the
    // button's own painting.
    button.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::magenta));
}

TEST_F(SimpleButtonTest, AnExceptionFromTheActionHandlerIsReportedAndTheButtonRests) {
    int reported = 0;
    // The handler is shared by the whole process and refers to a local counter, so it is removed
    // again before the test ends.
    UnhandledExceptions::setHandler([&](const std::exception*) { ++reported; });
    QObject::connect(&button, &SimpleButton::Action, [] { throw std::runtime_error("host failed"); });
    showAndSettle();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    UnhandledExceptions::setHandler({});
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(shown(), QColor(Qt::gray));
}

// What the window shows on screen: the backing store, not a fresh render.
QImage onScreen(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

TEST(SimpleButtonOnAWindow, WherePicturesLeaveGapsTheWindowShowsAfterARelease) {
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
    window.resize(40, 20);
    auto* button = new SimpleButton(&window);
    button->setGeometry(0, 0, 20, 10);
    button->pImageOn = filled(Qt::darkBlue);
    // Only half as wide as the button. At x = 15 the pressed picture paints but the rest picture
    // does not, so after the release the window's red has to come back there. If the background
    // were not repainted, dark blue would remain.
    button->pImageOff = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
    button->pImageOff.fill(Qt::gray);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TimeRoom::ms(5000)));
    // Lets pending paint events reach the window before the screen is read; the same is done after
    // the press and after the release.
    QCoreApplication::processEvents();

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(onScreen(window).pixelColor(15, 5), QColor(Qt::darkBlue));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    const QImage shown = onScreen(window);
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::gray));
    EXPECT_EQ(shown.pixelColor(15, 5), QColor(Qt::red));
}
} // namespace
