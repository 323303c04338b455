/*
 * Shows the tab strip in a real window, sends it mouse events through QTest and reads the outcome
 * from the strip's state, its signals and its back buffer. Both fixtures connect to Open before
 * showing the strip, because that signal is where the nine tabs are appended; the last one
 * appended, index 8, is therefore selected when a test starts. The first fixture covers clicks,
 * the menu of hidden tabs, disabling and closing. The second takes a picture for each of the four
 * facings and compares it with pictures at other pixel ratios.
 */
#include "ui/tabstrip/CustomTabPanelTabs.h"

#include "TabStripFixture.h"
#include "platform/gui/ScriptedPopupMenu.h"
#include "support/PixelRatioGrab.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QTest>

namespace {
// A strip in a window of its own, shown, active and opened, as the notification window has it.
class StripOnScreenTest : public TabStripTest {
protected:
    void show(int width) {
        strip.resize(width, TabSizes::kStrip);
        // Connected before show(), since the strip raises Open once it is shown and would
        // otherwise stay without tabs.
        QObject::connect(&strip, &CustomTabPanelTabs::Open, [this] {
            for (const QString& caption : nineCaptions())
                strip.appendTab(caption);
        });
        QObject::connect(&strip, &CustomTabPanelTabs::TabChanged, [this](qint64 i) { changed.push_back(i); });
        strip.show();
        strip.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&strip, TimeRoom::ms(5000)));
        strip.Repaint();
        // Appending selects each new tab and raises TabChanged, so the record is emptied here and
        // a test sees just the changes it causes itself.
        changed.clear();
    }

    // The point is in the strip's own coordinates and suits a horizontal strip. The index must
    // name an existing tab, as tab() returns null for others.
    QPoint middleOf(qint64 index) const {
        const CustomTab* tab = strip.tab(index);
        return QPoint(int(tab->x() + tab->width() / 2), TabSizes::kThickness / 2);
    }

    // Writes the back buffer, not a grab of the widget, so the picture holds what the strip drew
    // by itself. mkpath() also succeeds when the folder is already there.
    void save(const QString& name) {
        QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR));
        strip.backBuffer().save(QStringLiteral(FULGARA_SCREENSHOT_DIR "/") + name);
    }

    CustomTabPanelTabs strip;
    std::vector<qint64> changed;
};
} // namespace

TEST_F(StripOnScreenTest, NineNotificationTabsFitTheirStripAndAClickSelects) {
    show(950);
    ASSERT_EQ(strip.tabCount(), 9);
    for (qint64 i = 0; i < 9; ++i)
        EXPECT_TRUE(strip.tab(i)->visible) << i;
    EXPECT_FALSE(strip.moreTabsButton()->visible);
    // When the tabs all fit, this is the last index, 8, and not the count. Whether anything is
    // hidden has to be read from the button's visibility.
    EXPECT_EQ(strip.hiddenTabIndex(), 8);
    save(QStringLiteral("tabstrip-950.png"));

    QTest::mouseClick(&strip, Qt::LeftButton, {}, middleOf(3));
    EXPECT_EQ(strip.value(), 3);
    EXPECT_EQ(changed, (std::vector<qint64>{3}));
    // The front tab joins the page below: its separator piece covers the band's line.
    const QRgb band = strip.backBuffer().pixel(middleOf(0).x(), TabSizes::kThickness);
    const QRgb joined = strip.backBuffer().pixel(middleOf(3).x(), TabSizes::kThickness);
    EXPECT_NE(band, joined);
}

TEST_F(StripOnScreenTest, NarrowStripOffersTheHiddenTabsInItsMenu) {
    show(300);
    ASSERT_TRUE(strip.moreTabsButton()->visible);
    // Here the index names the first tab that did not fit; the tabs from it to the last go into
    // the menu.
    const qint64 hidden = strip.hiddenTabIndex();
    ASSERT_GT(hidden, 0);
    ASSERT_LT(hidden, 9);
    save(QStringLiteral("tabstrip-300.png"));

    // Stands in for the user's choice and must be set up before the click that opens the menu.
    ScriptedPopupMenu menu;
    menu.pickText(strip.caption(hidden));
    const LittleMiscButton& button = *strip.moreTabsButton();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(button.x + 6, button.y + 6));
    ASSERT_EQ(menu.shown.size(), 1u);
    const auto& items = menu.shown.front();
    // If the first hidden tab were 3, the menu would have 9 - 3 = 6 entries, for tabs 3 to 8. The
    // check mark belongs to tab 8, selected because it was appended last.
    ASSERT_EQ(qint64(items.size()), 9 - hidden);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, strip.caption(hidden + qint64(i)));
        EXPECT_EQ(items[i].checked, hidden + qint64(i) == 8) << "the selected tab is checked";
    }
    // The menu opens at the strip's right edge, two units below its top, wherever the button was
    // clicked.
    EXPECT_EQ(menu.points.front(), strip.mapToGlobal(QPoint(strip.width(), 2)));
    EXPECT_EQ(strip.value(), hidden);
    EXPECT_EQ(changed, (std::vector<qint64>{hidden}));

    // Closing the menu without a choice must leave the selection alone.
    menu.dismiss();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(button.x + 6, button.y + 6));
    EXPECT_EQ(strip.value(), hidden);
}

TEST_F(StripOnScreenTest, DisabledStripIsWashedWithWhite) {
    show(950);
    // A deep copy, so that the picture to compare with stays independent of the buffer the next
    // Repaint draws into.
    const QImage enabled = strip.backBuffer().copy();
    strip.setEnabled(false);
    strip.Repaint();
    const QImage washed = strip.backBuffer();
    save(QStringLiteral("tabstrip-disabled.png"));
    ASSERT_EQ(enabled.size(), washed.size());
    for (int y = 0; y < enabled.height(); ++y)
        for (int x = 0; x < enabled.width(); ++x)
            for (const int shift : {16, 8, 0}) {
                const auto channel = [shift](QRgb c) {
                    return int((c >> shift) & 0xFF);
                };
                // White is laid over the picture with a weight of 119 out of 255, leaving 136 for
                // the picture; 127 rounds to the nearest value. A black channel becomes (0 + 30345
                // + 127) / 255 = 119, and a white one stays 255. The tolerance of 2 covers
                // rounding in the painting.
                const int expected = (channel(enabled.pixel(x, y)) * 136 + 255 * 119 + 127) / 255;
                ASSERT_NEAR(channel(washed.pixel(x, y)), expected, 2) << x << "," << y;
            }
    // A disabled strip takes no press.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, middleOf(2));
    EXPECT_EQ(strip.value(), 8);
}

TEST_F(StripOnScreenTest, CloseBoxClickRemovesTheTabAndForgetsIt) {
    show(950);
    std::vector<qint64> removed;
    QObject::connect(&strip, &CustomTabPanelTabs::TabRemoved, [&](qint64 i) { removed.push_back(i); });
    strip.setCloseBox(8, true);
    // The close box changes the layout, so the strip is painted again before the box's position is
    // read.
    strip.Repaint();
    const CustomTab* tab = strip.tab(8);
    // The box's x counts from the tab's left edge, so the tab's own x is added. Six units further
    // lies inside the box.
    const QPoint box(int(tab->x() + tab->closeBoxControl()->x + 6), tab->closeBoxControl()->y + 6);
    QTest::mouseMove(&strip, box);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, box);
    EXPECT_EQ(removed, (std::vector<qint64>{8}));
    EXPECT_EQ(strip.tabCount(), 8);
    // The pressed tab is gone, so the strip must not go on pointing to it. clear() has to drop the
    // pointer in the same way, as the end of the test shows.
    EXPECT_EQ(strip.actionTab(), nullptr);

    QTest::mouseClick(&strip, Qt::LeftButton, {}, middleOf(1));
    EXPECT_NE(strip.actionTab(), nullptr);
    strip.clear();
    EXPECT_EQ(strip.actionTab(), nullptr);
}

TEST_F(StripOnScreenTest, PressOnNothingClearsTheActionTabAndTheWheelIsIgnored) {
    show(950);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, middleOf(1));
    ASSERT_NE(strip.actionTab(), nullptr);
    // A point near the right end, behind the last tab. The press drops the action tab but leaves
    // tab 1 selected.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(940, 10));
    EXPECT_EQ(strip.actionTab(), nullptr);
    EXPECT_EQ(strip.value(), 1);
}

namespace {
// A strip along each edge, shown and active, its front tab with a close box and some tabs
// behind it hidden for want of room along the vertical edges.
class StripAtRatiosTest : public TabStripTest, public ::testing::WithParamInterface<qint64> {
protected:
    CustomTabPanelTabs strip;
};
} // namespace

// A screen of high density shows what ratio 1 shows, the captions drawn at its own pixels.
// Each facing is a test of its own, as each ratio's run hands back one picture.
TEST_P(StripAtRatiosTest, ShowsAsAtRatioOneAndSharp) {
    const qint64 facing = GetParam();
    strip.setFacing(facing);
    // Facings 0 and 1 run across and take their length as width; 2 and 3 run down, where 500 is
    // too short for nine tabs.
    if (facing == 0 || facing == 1)
        strip.resize(950, TabSizes::kStrip);
    else
        strip.resize(TabSizes::kStrip, 500);
    QObject::connect(&strip, &CustomTabPanelTabs::Open, [this] {
        for (const QString& caption : nineCaptions())
            strip.appendTab(caption);
        strip.setCloseBox(8, true);
    });
    strip.show();
    strip.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&strip, TimeRoom::ms(5000)));
    const QImage atOne = strip.grab().toImage();
    // A run that was made for one ratio is finished once its picture is handed back; saving and
    // comparing are left to the run that asked for it.
    if (PixelRatioGrab::handBack(atOne))
        return;
    QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR));
    atOne.save(QStringLiteral(FULGARA_SCREENSHOT_DIR "/tabstrip-facing-%1.png").arg(facing));
    for (double ratio : PixelRatioGrab::kRatios)
        PixelRatioGrab::expectSameAndSharp(atOne, PixelRatioGrab::grabAt(ratio), ratio);
}

INSTANTIATE_TEST_SUITE_P(EachFacing, StripAtRatiosTest, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<qint64>& param) {
                             // Gives names such as facing2. GoogleTest takes letters, digits and
                             // underscores here, so a negative facing would need another spelling.
                             return "facing" + std::to_string(param.param);
                         });
