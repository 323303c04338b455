#pragma once

#include "richtext/control/RXCScrollbar.h"
#include "richtext/control/RXInsertionPointTimer.h"
#include "richtext/control/RXUpdateTimer.h"
#include "richtext/control/RichText.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXUtilities.h"
#include "support/FixedTextMeasurer.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A rich-text control on a window of its own (never shown: the tests run offscreen and
// open the control by polishing it), with fixed text metrics (a 10-point character is 10
// pixels wide) and a log of the host events in the order they were raised.
class ControlFixture : public ::testing::Test {
protected:
    ControlFixture() : measurer({1.0, 0.8, 0.2, 1.0}), installed(measurer) {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        control = new RichText(window.get());
        control->setGeometry(20, 10, 300, 200);
        control->setDefaultFont(QStringLiteral("Arial"));
        control->setDefaultFontSize(10);
    }

    // The control closes while the log and the bars it reports to still exist.
    ~ControlFixture() override { window.reset(); }

    // Records every event this fixture knows, by name.
    void recordEvents() {
        RichText::HostEvents& e = control->events;
        e.Close = [this] { log << QStringLiteral("Close"); };
        e.GotFocus = [this] { log << QStringLiteral("GotFocus"); };
        e.LostFocus = [this] { log << QStringLiteral("LostFocus"); };
        e.Open = [this] { log << QStringLiteral("Open"); };
        e.TextChanged = [this] { log << QStringLiteral("TextChanged"); };
        e.NewDocument = [this] {
            log << QStringLiteral("NewDocument");
            return std::unique_ptr<RXDocument>();
        };
        e.GetHorizontalScrollbar = [this]() -> RXCScrollbar* {
            log << QStringLiteral("GetHorizontalScrollbar");
            return horizontalBar;
        };
        e.GetVerticalScrollbar = [this]() -> RXCScrollbar* {
            log << QStringLiteral("GetVerticalScrollbar");
            return verticalBar;
        };
        e.PreDisplayDraw = [this](QPainter&) { ++displayDraws; };
    }

    // Host bars 16 pixels thick, handed over when the control asks.
    void giveScrollbars() {
        horizontalBar = new RXCScrollbar(Qt::Horizontal, window.get());
        horizontalBar->resize(100, 16);
        verticalBar = new RXCScrollbar(Qt::Vertical, window.get());
        verticalBar->resize(16, 100);
        if (!control->events.GetHorizontalScrollbar)
            control->events.GetHorizontalScrollbar = [this] { return horizontalBar; };
        if (!control->events.GetVerticalScrollbar)
            control->events.GetVerticalScrollbar = [this] { return verticalBar; };
    }

    // A window never shown gets its resize events only when shown: the control's own
    // resize stands in for the event.
    void resizeControl(int width, int height) {
        control->resize(width, height);
        control->resize();
    }

    void open() {
        control->ensurePolished();
        ASSERT_TRUE(control->isInitialized());
    }

    RXDocument& doc() { return *control->getDoc(); }

    // Keeps the picture with the test output, named after the running test.
    static void savePicture(const QImage& picture, const QString& suffix = {}) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QDir folder(QStringLiteral(FULGARA_CONTROL_PICTURE_DIR));
        folder.mkpath(QStringLiteral("."));
        QString name =
            QStringLiteral("%1_%2%3.png")
                .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()), suffix);
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        EXPECT_TRUE(picture.save(folder.filePath(name)));
    }

    FixedTextMeasurer measurer;
    InstalledTextMeasurer installed;
    std::unique_ptr<QWidget> window;
    RichText* control = nullptr;
    RXCScrollbar* horizontalBar = nullptr;
    RXCScrollbar* verticalBar = nullptr;
    QStringList log;
    int displayDraws = 0;
};
