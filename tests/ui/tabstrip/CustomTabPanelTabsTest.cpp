/*
 * Checks the strip's bookkeeping: which tab is selected, how tabs are numbered and placed, which
 * signals are raised and how bad indexes are treated. The fixture shows an empty strip and records
 * the signals in vectors, and the tests then append, select and remove tabs through the public
 * methods. Two rules run through them: a new tab becomes the selected one, and an index out of
 * range changes nothing except in setValue, which maps it to the first or last tab. The last two
 * tests do without the fixture, because they need a strip that was never opened or one whose
 * picture files are missing.
 */
#include "ui/tabstrip/CustomTabPanelTabs.h"

#include "TabStripFixture.h"
#include "support/TimeRoom.h"
#include "ui/tabstrip/CustomTabGlobals.h"
#include "ui/tabstrip/TabStripPictures.h"

#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

namespace {
// A shown strip of the notification window's width and the events it raised.
class StripModelTest : public TabStripTest {
protected:
    void SetUp() override {
        strip.resize(950, TabSizes::kStrip);
        // The signals are connected before a tab exists, so the vectors also record what appending
        // raises.
        QObject::connect(&strip, &CustomTabPanelTabs::TabChanged, [this](qint64 i) { changed.push_back(i); });
        QObject::connect(&strip, &CustomTabPanelTabs::TabRemoved, [this](qint64 i) { removed.push_back(i); });
        QObject::connect(&strip, &CustomTabPanelTabs::PanelPageAdded,
                         [this](QStackedWidget*, qint64 i) { pagesAdded.push_back(i); });
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip, TimeRoom::ms(5000)));
    }

    // Leaves tab 8 selected and the record of changes empty. The other two records are kept, so a
    // test that reads them counts from its beginning.
    void appendNine() {
        for (const QString& caption : nineCaptions())
            strip.appendTab(caption);
        changed.clear();
    }

    // Asks the tabs for their own number instead of trusting the loop counter; compared with
    // upTo(), this shows whether a removal renumbered them.
    std::vector<qint64> indexes() const {
        std::vector<qint64> out;
        for (qint64 i = 0; i < strip.tabCount(); ++i)
            out.push_back(strip.tab(i)->index());
        return out;
    }

    CustomTabPanelTabs strip;
    std::vector<qint64> changed;
    std::vector<qint64> removed;
    std::vector<qint64> pagesAdded;
};

std::vector<qint64> upTo(qint64 n) {
    std::vector<qint64> out;
    for (qint64 i = 0; i < n; ++i)
        out.push_back(i);
    return out;
}
} // namespace

TEST_F(StripModelTest, EachAppendSelectsTheNewTab) {
    // -1 stands for no selection and is seen just while the strip is empty.
    EXPECT_EQ(strip.value(), -1);
    for (const char* caption : {"One", "Two", "Three"})
        strip.appendTab(QString::fromLatin1(caption));
    EXPECT_EQ(changed, (std::vector<qint64>{0, 1, 2}));
    EXPECT_EQ(strip.value(), 2);
    EXPECT_EQ(strip.tabCount(), 3);
    EXPECT_TRUE(pagesAdded.empty()) << "no panel, no page";
    EXPECT_EQ(strip.height(), TabSizes::kStrip);
}

TEST_F(StripModelTest, AttachedPanelGetsAPagePerTabAndFollowsTheSelection) {
    QStackedWidget panel;
    strip.attachPanel(&panel);
    // A null panel does not detach; that takes detachPanel(), as used below.
    strip.attachPanel(nullptr); // ignored: the panel stays
    for (const char* caption : {"One", "Two", "Three"})
        strip.appendTab(QString::fromLatin1(caption));
    EXPECT_EQ(pagesAdded, (std::vector<qint64>{0, 1, 2}));
    EXPECT_EQ(panel.count(), 3);
    strip.setValue(0);
    EXPECT_EQ(panel.currentIndex(), 0);
    // Removes the selected tab together with its page. The panel must then show the page of the
    // tab that took over, whatever number that tab now has.
    strip.removeTab(0);
    EXPECT_EQ(panel.count(), 2);
    EXPECT_EQ(panel.currentIndex(), strip.value());
    // The panel is a local and dies before the fixture's strip, so the strip lets go of it here.
    // The panel keeps its two pages, and a fourth tab adds none.
    strip.detachPanel();
    strip.appendTab(QStringLiteral("Four"));
    EXPECT_EQ(panel.count(), 2);
}

TEST_F(StripModelTest, ValueMapsOutOfRangeRequestsAndSkipsDisabledTabs) {
    struct Case {
        qint64 requested;
        qint64 value;
        std::vector<qint64> raised;
    };
    // With nine tabs and 4 selected, a request above 8 goes to 0 and one below 0 goes to 8, even
    // at the limits of the type. Asking for 4 again raises nothing, and asking for 6, which is
    // disabled, leaves 4 selected without a signal.
    const Case cases[] = {{4, 4, {}},  {99, 0, {0}},        {-1, 8, {8}},        {3, 3, {3}},
                          {9, 0, {0}}, {LLONG_MAX, 0, {0}}, {LLONG_MIN, 8, {8}}, {6, 4, {}}};
    for (const Case& c : cases) {
        // The strip is built anew for each case, so neither the selection nor the disabled tab is
        // carried over. The changes are cleared again below because setValue(4) raises one.
        strip.clear();
        appendNine();
        strip.setValue(4);
        strip.setEnabled(6, false);
        changed.clear();
        strip.setValue(c.requested);
        EXPECT_EQ(strip.value(), c.value) << c.requested;
        EXPECT_EQ(changed, c.raised) << c.requested;
    }
}

TEST_F(StripModelTest, EmptyStripHasNoValueAndIgnoresEveryIndex) {
    // With no tabs even the mapping to the first or last tab has no target, so the value stays -1
    // and nothing is raised.
    for (const qint64 r : {0LL, -5LL, 3LL})
        strip.setValue(r);
    EXPECT_EQ(strip.value(), -1);
    EXPECT_TRUE(changed.empty());
    strip.removeTab(0);
    strip.removeTab(-1);
    EXPECT_TRUE(removed.empty());
    strip.Repaint();
    EXPECT_EQ(strip.tabCount(), 0);
}

TEST_F(StripModelTest, RemovingTheSelectedTabSelectsThePreviousOneSilentlyAndRenumbers) {
    appendNine();
    // Makes 2 the tab selected before 5. Removing 5 must return to 2, not to a neighbour such as
    // 4.
    strip.setValue(2);
    strip.setValue(5);
    changed.clear();
    strip.removeTab(5);
    EXPECT_EQ(strip.value(), 2);
    // The selection moved from 5 to 2 without TabChanged, so a listener has to read value() again
    // when TabRemoved arrives.
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(removed, (std::vector<qint64>{5}));
    EXPECT_EQ(strip.tabCount(), 8);
    EXPECT_EQ(indexes(), upTo(8));
    // The tab that was number 6 has moved up to 5 with its caption.
    EXPECT_EQ(strip.caption(5), nineCaptions().at(6));
    // The readings come from the fixture's clock. Between the frames of the slide lie one fewer
    // waits than there are frames, which gives the lower bound.
    EXPECT_GE(ticks.readings(), CustomTabPanelTabs::kAnimationFrames - 1)
        << "the slide waited one tick a frame";
}

TEST_F(StripModelTest, RemovingTabZeroSlidesTheRestToTheStartAndTheLastTabEmptiesTheStrip) {
    appendNine();
    strip.removeTab(0);
    EXPECT_EQ(strip.tab(0)->x(), 0);
    EXPECT_EQ(strip.caption(0), nineCaptions().at(1));
    while (strip.tabCount() > 0)
        strip.removeTab(strip.tabCount() - 1);
    EXPECT_EQ(strip.value(), -1);
    // The first 0 is the removal at the top. Eight tabs remain, and the loop takes them from the
    // end, 7 down to 0.
    EXPECT_EQ(removed, (std::vector<qint64>{0, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST_F(StripModelTest, CancelRemoveTabComesFirstAndStopsTheRemoval) {
    appendNine();
    std::vector<qint64> asked;
    bool cancel = true;
    // The callback sees the index before its range is checked, so it is also asked about 9 and -1.
    // It holds references to locals, so no tab may be removed once the test body has ended.
    strip.setCancelRemoveTab([&](qint64 i) {
        asked.push_back(i);
        return cancel;
    });
    strip.removeTab(3);
    EXPECT_EQ(strip.tabCount(), 9);
    // Now the callback agrees, so what stops the next two removals is the range check.
    cancel = false;
    strip.removeTab(9);
    strip.removeTab(-1);
    EXPECT_EQ(asked, (std::vector<qint64>{3, 9, -1}));
    EXPECT_EQ(strip.tabCount(), 9);
    EXPECT_TRUE(removed.empty());
}

TEST_F(StripModelTest, EveryAccessorIgnoresBadIndexes) {
    appendNine();
    // Position and length of the nine tabs, kept so that the setters below can be shown to have
    // moved nothing.
    std::vector<std::pair<qint64, qint64>> places;
    for (qint64 i = 0; i < 9; ++i)
        places.emplace_back(strip.tab(i)->x(), strip.tab(i)->width());
    // 9 is the first index past the end. 1 << 40 and the lowest value both have 32 zero bits at
    // the bottom, so code that narrowed the index to an int would reach tab 0.
    for (const qint64 bad : {-1LL, 9LL, 20LL, 1LL << 40, LLONG_MIN}) {
        EXPECT_EQ(strip.caption(bad), QString()) << bad;
        EXPECT_FALSE(strip.closeBox(bad));
        EXPECT_TRUE(strip.icon(bad).isNull());
        EXPECT_FALSE(strip.enabled(bad));
        EXPECT_FALSE(strip.Tag(bad).isValid());
        EXPECT_EQ(strip.tab(bad), nullptr);
        strip.setCaption(bad, QStringLiteral("Replaced"));
        strip.setCloseBox(bad, true);
        strip.setIcon(bad, solid(16, 16, 0));
        strip.setEnabled(bad, false);
        strip.setTag(bad, 42);
    }
    for (qint64 i = 0; i < 9; ++i) {
        EXPECT_EQ(strip.caption(i), nineCaptions().at(int(i)));
        EXPECT_EQ(std::make_pair(strip.tab(i)->x(), strip.tab(i)->width()), places[size_t(i)]) << i;
        EXPECT_TRUE(strip.enabled(i));
        EXPECT_FALSE(strip.closeBox(i));
    }
    EXPECT_TRUE(changed.empty());
}

TEST_F(StripModelTest, AccessorsReachTheTabsAndLayOutAgain) {
    appendNine();
    strip.setTag(2, QStringLiteral("two"));
    EXPECT_EQ(strip.Tag(2).toString(), QStringLiteral("two"));
    const qint64 before = strip.tab(1)->x();
    // A longer caption lengthens tab 0 and pushes tab 1 to the right at once, without a Repaint in
    // between.
    strip.setCaption(0, QStringLiteral("A much longer caption here"));
    EXPECT_EQ(strip.caption(0), QStringLiteral("A much longer caption here"));
    EXPECT_GT(strip.tab(1)->x(), before);
    strip.setCloseBox(0, true);
    EXPECT_TRUE(strip.closeBox(0));
    strip.setIcon(0, solid(32, 32, 0x0000FF));
    // The 32 wide icon is reduced to 16 when it is set, so the getter returns the reduced picture.
    EXPECT_EQ(strip.icon(0).width(), 16);
    // Neighbours follow one another, overlapping by the end piece's width.
    for (qint64 i = 1; i < strip.tabCount(); ++i)
        EXPECT_EQ(strip.tab(i)->x(), strip.tab(i - 1)->x() + strip.tab(i - 1)->width() - TabSizes::kEnd);
}

TEST_F(StripModelTest, HundredTabsAndThousandCharacterCaptionsOverflowWithoutHarm) {
    // Ten of the hundred captions, numbers 5, 15 and so on up to 95, are 1000 characters long; the
    // others have five.
    for (int i = 0; i < 100; ++i)
        strip.appendTab(QString(i % 10 == 5 ? 1000 : 5, QLatin1Char('a' + i % 26)));
    strip.Repaint();
    EXPECT_EQ(strip.tabCount(), 100);
    EXPECT_EQ(strip.value(), 99);
    // The button is null until the strip has opened, so this is checked before it is used.
    ASSERT_NE(strip.moreTabsButton(), nullptr);
    EXPECT_TRUE(strip.moreTabsButton()->visible);
    EXPECT_GT(strip.hiddenTabIndex(), 0);
    // The hidden index divides the tabs: those before it are shown, and from it to the end none
    // are.
    for (qint64 i = 0; i < strip.hiddenTabIndex(); ++i)
        EXPECT_TRUE(strip.tab(i)->visible) << i;
    for (qint64 i = strip.hiddenTabIndex(); i < 100; ++i)
        EXPECT_FALSE(strip.tab(i)->visible) << i;
}

TEST_F(StripModelTest, StripNarrowerThanOneTabHidesEveryTab) {
    strip.resize(50, TabSizes::kStrip);
    appendNine();
    strip.Repaint();
    // Not even the first tab fits, so the index is 0. A hidden tab can still be selected.
    EXPECT_EQ(strip.hiddenTabIndex(), 0);
    for (qint64 i = 0; i < 9; ++i)
        EXPECT_FALSE(strip.tab(i)->visible) << i;
    strip.setValue(3);
    EXPECT_EQ(strip.value(), 3);
}

TEST_F(StripModelTest, StripOfNoWidthStillSelectsAndRemoves) {
    // The size is taken away before the tabs come, so every layout in this test works with no room
    // at all.
    strip.resize(0, 0);
    appendNine();
    strip.Repaint();
    strip.setValue(3);
    EXPECT_EQ(strip.value(), 3);
    strip.removeTab(3);
    EXPECT_EQ(strip.tabCount(), 8);
}

TEST_F(StripModelTest, FacingOutsideTheFourIsStoredAndItsTabsAreNeverShown) {
    strip.setFacing(7);
    EXPECT_EQ(strip.Facing(), 7);
    appendNine();
    strip.Repaint();
    for (qint64 i = 0; i < 9; ++i) {
        // Facing 7 has no end pieces, so its tabs get no size and a click finds none. Selecting
        // and removing by index still work.
        EXPECT_EQ(strip.tab(i)->width(), 0);
        EXPECT_FALSE(strip.tab(i)->visible);
    }
    strip.setValue(2);
    EXPECT_EQ(strip.value(), 2);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(strip.value(), 2);
    strip.removeTab(0);
    EXPECT_EQ(strip.tabCount(), 8);
}

TEST_F(StripModelTest, ChangingFacingChangesOnlyTheThickness) {
    appendNine();
    const qint64 x3 = strip.tab(3)->x();
    strip.setFacing(2);
    EXPECT_EQ(strip.width(), TabSizes::kStrip);
    EXPECT_EQ(strip.tab(3)->x(), x3);
    // The tab keeps the facing it was made with, and its place. The new facing changes the width
    // of the strip itself.
    EXPECT_EQ(strip.tab(3)->facing(), 0);
}

TEST_F(StripModelTest, ClearForgetsTheTabsAndRaisesNothing) {
    appendNine();
    // Unlike removing the tabs one by one, this raises neither TabChanged nor TabRemoved, so a
    // listener is not told.
    strip.clear();
    EXPECT_EQ(strip.tabCount(), 0);
    EXPECT_EQ(strip.value(), -1);
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(removed.empty());
}

TEST(StripBeforeOpeningTest, AppendingBeforeTheStripOpensLaysOutAsIfAllFitted) {
    FixedMetrics metrics;
    // There is no fixture to install a measurer here. The installed pointer refers to a local, so
    // it is taken out again at the end.
    TextMeasurer::install(&metrics);
    CustomTabPanelTabs strip;
    strip.resize(950, TabSizes::kStrip);
    strip.appendTab(QStringLiteral("Alarm"));
    strip.appendTab(QStringLiteral("Warning"));
    strip.setCaption(0, QStringLiteral("Alarm Exit"));
    // The strip is never shown, so it has not opened and has no button yet, but the tabs are
    // placed and the last one is selected.
    EXPECT_EQ(strip.moreTabsButton(), nullptr);
    EXPECT_EQ(strip.tab(1)->x(), strip.tab(0)->width() - TabSizes::kEnd);
    EXPECT_EQ(strip.value(), 1);
    TextMeasurer::install(nullptr);
}

TEST(StripMissingPicturesTest, MissingPictureFilesDrawNothingAndCrashNothing) {
    FixedMetrics metrics;
    TextMeasurer::install(&metrics);
    QTemporaryDir empty;
    TabStripPictures::setFolder(empty.path());
    // Pictures loaded by earlier tests would otherwise still be used and hide the empty folder.
    // The second call below keeps what was cached here from reaching later tests.
    CustomTabGlobals::forgetCaches();
    {
        // The inner block ends the strip's life before the folder and the caches are put back, as
        // its tabs may still use cached pictures.
        CustomTabPanelTabs strip;
        strip.resize(300, 30);
        strip.show();
        strip.appendTab(QStringLiteral("Alarm"), MaskedPicture(), true, QVariant());
        strip.appendTab(QStringLiteral("Warning"));
        strip.Repaint();
        QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(strip.tabCount(), 2);
        // The button exists once the strip has opened, but without its picture it has no width.
        EXPECT_EQ(strip.moreTabsButton()->width(), 0);
    }
    TabStripPictures::setFolder(QString());
    CustomTabGlobals::forgetCaches();
    TextMeasurer::install(nullptr);
}
