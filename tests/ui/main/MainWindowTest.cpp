#include "ui/main/winMain.h"

#include "support/FakeClock.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include "app/shell/WindowMenuWindow.h"
#include "datafile/gDataFile.h"
#include "monitor/ccMainSerial.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
const QString kGeometryKey = QStringLiteral("winMain");

bool windowMaximizedPref() {
    return Preferences::BooleanValue(PreferenceKeys::WindowMaximized, false);
}

QString savedGeometry() {
    return Preferences::WindowValue(kGeometryKey, nullptr);
}

// A private data folder with the data file open, a fake clock, every box recorded and
// empty preferences: what the container's initialization needs.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::Reset();
        gDataFile::ResetForTesting();
        ASSERT_TRUE(gDataFile::dbOpen());
    }

    void TearDown() override {
        delete window.data();
        QApplication::processEvents();
        gDataFile::ResetForTesting();
        Preferences::Reset();
    }

    winMain& open(bool forceDemo = false) {
        window = new winMain(forceDemo);
        QApplication::processEvents();
        return *window;
    }

    TempDataHome home;
    FakeClock clock{QDateTime(QDate(2024, 6, 3), QTime(12, 0, 0))};
    RecordingDialogService dialogs;
    QPointer<winMain> window;
};

TEST_F(MainWindowTest, OpensShownCentredAtItsDesignSizeWithTheContainerFillingIt) {
    winMain& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fulgara Simulator"));
    EXPECT_TRUE(WindowMenuWindow::openWindows().contains(&w));
    EXPECT_EQ(w.ccMainSerial1(), w.container());

    // The design size is the content's, below the menu bar.
    QWidget* content = w.centralWidget();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->size(), QSize(winMain::kDesignWidth, winMain::kDesignHeight));
    EXPECT_EQ(w.minimumWidth(), winMain::kDesignWidth);
    EXPECT_GE(w.minimumHeight(), winMain::kDesignHeight);
    EXPECT_EQ(w.maximumSize(), QSize(winMain::kMaximumSize, winMain::kMaximumSize));
    ASSERT_NE(w.menuBar(), nullptr);
    EXPECT_FALSE(w.menuBar()->actions().isEmpty());

    // Two pixels above the content and two taller, on every edge after a resize too.
    EXPECT_EQ(w.container()->geometry(), QRect(0, -2, 900, 592));
    w.resize(w.width() + 100, w.height() + 50);
    QApplication::processEvents();
    EXPECT_EQ(w.container()->geometry(), QRect(0, -2, content->width(), content->height() + 2));
    EXPECT_EQ(w.container()->width(), 1000);

    EXPECT_EQ(w.container()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(w.container()->autoFillBackground());
    EXPECT_EQ(w.palette().color(QPalette::Window), winMain::kOpenBackground);
    EXPECT_TRUE(w.GetIsMonitoringSerial());
}

TEST_F(MainWindowTest, OpensCentredOnTheMainScreen) {
    winMain& w = open();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint centre = screen->availableGeometry().center();
    // The frame the window system adds after placing may shift it by its own width.
    constexpr int kFrameTolerance = 4;
    EXPECT_LE(std::abs(w.geometry().center().x() - centre.x()), kFrameTolerance);
    EXPECT_LE(std::abs(w.geometry().center().y() - centre.y()), kFrameTolerance);
}

TEST_F(MainWindowTest, RedrawTimerIsArmedOnceAtBuildAndAgainByEachResize) {
    winMain& w = open();
    EXPECT_TRUE(w.Timer1().isSingleShot());
    EXPECT_EQ(w.Timer1().interval(), winMain::kRedrawDelayMs);
    EXPECT_FALSE(w.tmrClosing().isActive());
    EXPECT_EQ(w.tmrClosing().interval(), winMain::kClosingDelayMs);

    const auto waitIdle = [&w] {
        for (int i = 0; i < 200 && w.Timer1().isActive(); ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
    };
    waitIdle();
    EXPECT_FALSE(w.Timer1().isActive());
    w.resize(w.width() + 10, w.height());
    QApplication::processEvents();
    EXPECT_TRUE(w.Timer1().isActive());
    waitIdle();
    EXPECT_FALSE(w.Timer1().isActive());
}

TEST_F(MainWindowTest, MovingSavesThePlaceUnderTheClassName) {
    winMain& w = open();
    w.move(w.x() + 7, w.y() + 5);
    QApplication::processEvents();
    const WindowGeometry expected = WindowMenuWindow::geometryOf(w);
    EXPECT_EQ(savedGeometry(), Preferences::GeometryText(expected));
}

// Moves that must not be saved, and the resize that still is.
TEST_F(MainWindowTest, MoveWhileMaximizedByPreferenceSavesNothingButResizeDoes) {
    winMain& w = open();
    Preferences::setBooleanValue(PreferenceKeys::WindowMaximized, true);
    Preferences::setStringValue(kGeometryKey, QStringLiteral("marker"));
    w.move(w.x() + 7, w.y() + 5);
    QApplication::processEvents();
    EXPECT_EQ(Preferences::StringValue(kGeometryKey, {}), QStringLiteral("marker"));

    w.resize(w.width() + 20, w.height() + 20);
    QApplication::processEvents();
    // "left;top;height;width": the new size is saved (the window system may move the window
    // afterwards, which is not).
    const QStringList fields = savedGeometry().split(QLatin1Char(';'));
    ASSERT_EQ(fields.size(), 4) << savedGeometry().toStdString();
    EXPECT_EQ(fields[2].toInt(), w.height());
    EXPECT_EQ(fields[3].toInt(), w.width());
}

TEST_F(MainWindowTest, MinimizedWindowSavesNoPlaceUntilRestored) {
    winMain& w = open();
    w.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(w.bMinimized());
    Preferences::setStringValue(kGeometryKey, QStringLiteral("marker"));
    w.move(w.x() + 7, w.y() + 5);
    QApplication::processEvents();
    EXPECT_EQ(Preferences::StringValue(kGeometryKey, {}), QStringLiteral("marker"));

    w.showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(w.bMinimized());
    w.move(w.x() + 3, w.y() + 2);
    QApplication::processEvents();
    EXPECT_EQ(savedGeometry(), Preferences::GeometryText(WindowMenuWindow::geometryOf(w)));
}

TEST_F(MainWindowTest, MaximizingSetsThePreferenceAndRestoringClearsIt) {
    winMain& w = open();
    EXPECT_FALSE(windowMaximizedPref());
    w.showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(windowMaximizedPref());

    w.showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(windowMaximizedPref());
    // Saving works again once restored.
    w.move(w.x() + 3, w.y() + 2);
    QApplication::processEvents();
    EXPECT_EQ(savedGeometry(), Preferences::GeometryText(WindowMenuWindow::geometryOf(w)));
}

TEST_F(MainWindowTest, RestoreAndBringToFrontMaximizesOrRestores) {
    winMain& w = open();
    w.showMinimized();
    QApplication::processEvents();
    w.RestoreAndBringToFront(true);
    QApplication::processEvents();
    EXPECT_TRUE(w.isMaximized());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w.bMinimized());
    EXPECT_TRUE(windowMaximizedPref());

    w.RestoreAndBringToFront(false);
    QApplication::processEvents();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(windowMaximizedPref());
}
} // namespace
