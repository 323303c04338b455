/*
 * The tests check the panel's layout, the way from a button press to the host, and the logo's
 * transparency from file to screen. A click calls OpenInstructions on the host set with setOMain,
 * and an exception from there must end in the UnhandledExceptions handler. The image tests follow
 * LoadLogo on a small file, then the shared logo(), then the drawn panel.
 */
#include "ui/main/ccLogo.h"

#include "app/controls/BufferedCanvas.h"
#include "core/UnhandledExceptions.h"
#include "monitor/itrMain.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class InstructionsHost : public itrMain {
public:
    QString Location() const override { return {}; }
    cSystemSettings* GetSysSettings() const override { return nullptr; }
    void OpenInstructions() override {
        // Counted before the throw, so a failing call still shows that the host was asked.
        ++opened;
        if (fail)
            throw std::runtime_error("window failed");
    }
    int opened = 0;
    bool fail = false;
};

TEST(LogoPanel, HasTheLegendButtonAboveTheLogo) {
    ccLogo panel;
    EXPECT_EQ(panel.size(), QSize(170, 110));
    EXPECT_EQ(panel.legendButton()->text(), QStringLiteral("Keystrokes Legend"));
    // The button covers rows 7 to 28 and the logo starts at row 39, which leaves ten rows between
    // them.
    EXPECT_EQ(panel.legendButton()->geometry(), QRect(2, 7, 166, 22));
    EXPECT_EQ(panel.logoCanvas()->geometry(), QRect(8, 39, 155, 60));
}

TEST(LogoPanel, EachPressAsksTheHostForTheInstructionsOnce) {
    // Declared before the panel and so destroyed after it, since the panel calls the host through
    // a pointer.
    InstructionsHost host;
    ccLogo panel;
    panel.legendButton()->click();
    EXPECT_EQ(host.opened, 0); // no host yet: nothing to ask
    panel.setOMain(&host);
    panel.legendButton()->click();
    EXPECT_EQ(host.opened, 1);
    panel.legendButton()->click();
    EXPECT_EQ(host.opened, 2);
}

TEST(LogoPanel, AFailingWindowIsReportedNotThrownIntoTheEventLoop) {
    InstructionsHost host;
    host.fail = true;
    ccLogo panel;
    panel.setOMain(&host);
    int reported = 0;
    UnhandledExceptions::setHandler([&](const std::exception*) { ++reported; });
    panel.legendButton()->click();
    // The handler refers to a local counter, so it must be removed before the test returns.
    UnhandledExceptions::setHandler({});
    EXPECT_EQ(host.opened, 1);
    EXPECT_EQ(reported, 1);
}

TEST(LogoPanel, RaisesOpenOnceWhenFirstShown) {
    ccLogo panel;
    QSignalSpy opened(&panel, &ccLogo::Open);
    EXPECT_EQ(opened.count(), 0);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, TimeRoom::ms(5000)));
    // Hiding and showing again must not raise the signal a second time.
    panel.hide();
    panel.show();
    EXPECT_EQ(opened.count(), 1);
}

TEST(LogoPanel, WhiteOfTheLogoFileIsDrawnTransparent) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // This format has no alpha, so any transparency in the result comes from LoadLogo. PNG is
    // lossless, so the near-white pixel is still 254, 255, 255 when read back and must stay
    // opaque.
    QImage source(4, 1, QImage::Format_RGB32);
    source.setPixelColor(0, 0, QColor(255, 255, 255));
    source.setPixelColor(1, 0, QColor(254, 255, 255));
    source.setPixelColor(2, 0, QColor(20, 40, 90));
    source.setPixelColor(3, 0, QColor(0, 0, 0));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(source.save(path));

    const QImage logo = ccLogo::LoadLogo(path);
    ASSERT_EQ(logo.size(), QSize(4, 1));
    EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0);
    EXPECT_EQ(logo.pixelColor(1, 0), QColor(254, 255, 255));
    EXPECT_EQ(logo.pixelColor(2, 0), QColor(20, 40, 90));
    EXPECT_EQ(logo.pixelColor(3, 0), QColor(0, 0, 0));

    EXPECT_TRUE(ccLogo::LoadLogo(QDir(folder.path()).filePath(QStringLiteral("missing.png"))).isNull());
}

TEST(LogoPanel, TheShippedLogoSitsOnAnyBackground) {
    const QImage& logo = ccLogo::logo();
    ASSERT_EQ(logo.size(), QSize(155, 60));
    // Its white ground is gone; the drawing stays.
    EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(logo.pixel(154, 59)), 0);
    int opaque = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            opaque += qAlpha(logo.pixel(x, y)) == 255 ? 1 : 0;
    // At least a fifth must be fully opaque: more than 1860 of the 9300 pixels.
    EXPECT_GT(opaque, 155 * 60 / 5);
}

TEST(LogoPanel, DrawsTheLogoOnTheHostsBackground) {
    ccLogo panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, TimeRoom::ms(5000)));
    QImage shot(panel.size(), QImage::Format_ARGB32);
    shot.fill(Qt::magenta);
    // Without DrawWindowBackground the panel's own background is not filled in, so magenta remains
    // wherever nothing is drawn.
    panel.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    shot.save(QDir::current().filePath(QStringLiteral("LogoPanel.png")));
    // The logo's white corner lets the background through; its disc does not.
    EXPECT_EQ(shot.pixelColor(8 + 1, 39 + 1), QColor(Qt::magenta));
    // The canvas starts at 8, 39, so this is logo pixel 23, 45, and the check above reads logo
    // pixel 1, 1.
    EXPECT_NE(shot.pixelColor(8 + 23, 39 + 45), QColor(Qt::magenta));
}

} // namespace
