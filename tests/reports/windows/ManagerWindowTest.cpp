/*
 * Tests the report manager window, winReports, from outside: opening it, closing it, choosing a
 * report, pressing Enter, storing the font choice, handing on the keyboard and resizing. The
 * window is reached either through ProgramServices::showReportManager or through the fixture's
 * Manager(). A closed manager is destroyed by a deferred delete, so a test that needs the object
 * gone delivers those events itself before it goes on. Window activation arrives through the event
 * loop, so checks of the active window wait for it with a time limit instead of looking once.
 */
#include "ManagerFixture.h"

#include "program/ProgramServices.h"
#include "app/controls/AlternatingList.h"
#include "core/modGlobals_checks.h"
#include "prefs/PreferenceKeys.h"
#include "platform/gui/PlatformWindow.h"
#include "support/TimeRoom.h"
#include "ui/main/MonitorWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class ManagerWindow : public ManagerFixture {
protected:
    // Counts by type over the whole list of open windows, so a second manager would show as 2,
    // which openInstance() alone could not reveal; windows of other types add 0.
    static int OpenManagers() {
        int count = 0;
        for (WindowMenuWindow* window : WindowMenuWindow::openWindows())
            count += qobject_cast<winReports*>(window) ? 1 : 0;
        return count;
    }
    // Reads column 0 from top to bottom, so a comparison checks the order as well as the names.
    // Every row needs an item in that column, as its text is read straight through the pointer.
    static QStringList Rows(const winReports& window) {
        QStringList rows;
        for (int row = 0; row < window.lbReportTypes->rowCount(); ++row)
            rows << window.lbReportTypes->item(row, 0)->text();
        return rows;
    }
};

TEST_F(ManagerWindow, TheMenuCommandTwiceLeavesOneManagerInFrontWithOverviewChosen) {
    ManagerMainWindow main;
    main.show();
    ProgramServices services;
    services.showReportManager();
    // A QPointer turns null when its window is destroyed, so a second command that replaced the
    // manager instead of reusing it would fail the null check below.
    const QPointer<winReports> first = winReports::openInstance();
    services.showReportManager();

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpenManagers(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == first; }, TimeRoom::ms(5000)));
    EXPECT_EQ(winReports::openInstance(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Report Manager"));
    // Index 0 is the first row, so a report is already chosen and both buttons work before any
    // click.
    EXPECT_EQ(first->ListIndex(), 0);
    EXPECT_EQ(first->SelectedReportName(), QStringLiteral("Overview"));
    EXPECT_TRUE(first->pbRun->isEnabled());
    EXPECT_TRUE(first->pbExport->isEnabled());
    EXPECT_EQ(Rows(*first),
              (QStringList{"Overview", "Raw Comm Log", "Mode Report", "Error Log", "Total Minutes in Mode",
                           "Flash Counts", "System Settings", "Mode Change Report", "Email Log"}));
    EXPECT_EQ(first->pbRun->text(), QStringLiteral("Run Report"));
    EXPECT_EQ(first->pbExport->text(), QStringLiteral("Export Data"));
    EXPECT_EQ(first->StaticText3->text(), QStringLiteral("Relative Date Range"));
    EXPECT_EQ(first->StaticText4->text(), QStringLiteral("Report Type:"));
    EXPECT_EQ(first->GroupBox1->title(), QStringLiteral("Start"));
    EXPECT_EQ(first->GroupBox2->title(), QStringLiteral("End"));
    EXPECT_EQ(first->chkUseSmallerFont->text(), QStringLiteral("Use Smaller Font"));
    SavePicture(*first, QStringLiteral("report-manager"));
}

// The monitor container closes the report manager as it shuts down.
TEST_F(ManagerWindow, TheContainersShutDownClosesTheManager) {
    ProgramServices services;
    services.showReportManager();
    const QPointer<winReports> window = winReports::openInstance();
    // Asserted before the call on the next line, which needs the opener to be set.
    ASSERT_TRUE(MonitorWindows::openers().closeReportManagers);
    MonitorWindows::openers().closeReportManagers();
    EXPECT_EQ(winReports::openInstance(), nullptr);
    // The instance is forgotten at once, but the object lives until its deferred delete is
    // delivered; no event loop runs here to do that, so it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // A later command makes a new window.
    services.showReportManager();
    EXPECT_EQ(OpenManagers(), 1);
}

TEST_F(ManagerWindow, TheButtonsFollowTheListsSelection) {
    winReports& window = Manager();
    // An index of -1 means that no row is chosen, and then there is nothing to run or export.
    window.setListIndex(-1);
    EXPECT_EQ(window.ListIndex(), -1);
    EXPECT_FALSE(window.pbRun->isEnabled());
    EXPECT_FALSE(window.pbExport->isEnabled());
    for (int row = window.lbReportTypes->rowCount() - 1; row >= 0; --row) {
        // Clearing first makes each pass go from no choice to a choice. Without it the buttons
        // would still be enabled from the row before, and the checks would prove nothing about
        // this one.
        window.setListIndex(-1);
        window.setListIndex(row);
        EXPECT_TRUE(window.pbRun->isEnabled()) << row;
        EXPECT_TRUE(window.pbExport->isEnabled()) << row;
    }
    // What a user's click does.
    window.lbReportTypes->clearSelection();
    EXPECT_FALSE(window.pbRun->isEnabled());
    // Rows count from 0, so 8 is the last of the nine reports.
    window.lbReportTypes->selectRow(8);
    EXPECT_EQ(window.SelectedReportName(), QStringLiteral("Email Log"));
    EXPECT_TRUE(window.pbExport->isEnabled());
}

TEST_F(ManagerWindow, EnterPressesRunReportWhileItIsEnabled) {
    winReports& window = Manager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, TimeRoom::ms(5000)));
    int presses = 0;
    // Connected without a context object, so the disconnect below, which names the window as
    // receiver, leaves this counter in place.
    QObject::connect(window.pbRun, &QPushButton::clicked, [&] { ++presses; });
    // The press is not carried out: the test only counts it.
    QObject::disconnect(window.pbRun, &QPushButton::clicked, &window, nullptr);
    window.lbReportTypes->setFocus();
    QTest::keyClick(window.lbReportTypes, Qt::Key_Return);
    QTest::keyClick(window.tmStart, Qt::Key_Enter, Qt::KeypadModifier);
    window.setListIndex(-1);
    QTest::keyClick(window.lbReportTypes, Qt::Key_Return);
    // Return in the list and Enter on the keypad in tmStart make two presses; the third key comes
    // with no row chosen, when the button is disabled, and adds none.
    EXPECT_EQ(presses, 2);
}

TEST_F(ManagerWindow, OpeningNeverStoresTheSmallerFontAndAClickStoresItAtOnce) {
    // Tells whether any value is stored by asking with opposite defaults. With nothing stored the
    // answers are true and false, which differ; with a stored value both calls return it and they
    // agree.
    const auto stored = [] {
        return Preferences::BooleanValue(PreferenceKeys::UseSmallerFont, true) ==
               Preferences::BooleanValue(PreferenceKeys::UseSmallerFont, false);
    };
    {
        winReports& window = Manager();
        EXPECT_FALSE(window.chkUseSmallerFont->isChecked());
        window.close();
        // Destroys the closed window, so the reference above must not be used again; the block
        // ends its scope here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(stored());

    winReports& window = Manager();
    window.chkUseSmallerFont->click();
    EXPECT_TRUE(stored());
    // The default is the opposite of the expected answer, so only a stored value can pass. The
    // check after the second click does the same with true.
    EXPECT_TRUE(Preferences::BooleanValue(PreferenceKeys::UseSmallerFont, false));
    window.chkUseSmallerFont->click();
    EXPECT_FALSE(Preferences::BooleanValue(PreferenceKeys::UseSmallerFont, true));

    // A stored choice shows in the next window, and showing it changes nothing.
    Preferences::setBooleanValue(PreferenceKeys::UseSmallerFont, true);
    // This window closes with its box unchecked while true is stored. A close that wrote the box
    // back would fail both checks below.
    window.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Manager().chkUseSmallerFont->isChecked());
    EXPECT_TRUE(Preferences::BooleanValue(PreferenceKeys::UseSmallerFont, false));
}

TEST_F(ManagerWindow, TheLocationTextNamesTheFirstMainWindowsStation) {
    winReports& window = Manager();
    // With no main window the text is wholly empty, without even the brackets for the address.
    EXPECT_EQ(window.GetLocationString(), QString());

    ManagerMainWindow main;
    main.station.settings->sLocationName = QStringLiteral("Tower \u00C9 'north'");
    main.show();
    // The manager was opened before this main window and still gives its station, with the
    // accented letter and the quotes unchanged.
    EXPECT_EQ(window.GetLocationString(),
              QStringLiteral("Tower \u00C9 'north' (") + modGlobals::GetTCPIPAddress() + QStringLiteral(")"));
    // An empty name keeps the rest of the pattern, so the text begins with the space and the
    // bracket before the address.
    main.station.settings->sLocationName.clear();
    EXPECT_TRUE(window.GetLocationString().startsWith(QStringLiteral(" (")));
}

// Closed, the manager gives the keyboard to the window in front: the main window, or a dialog
// standing over it, never the main window behind that dialog.
TEST_F(ManagerWindow, ClosingGivesTheKeyboardToTheWindowInFront) {
    PlatformWindow::activateWindowsAsTheyOpen();
    PlatformWindow::handOnKeyboardAsWindowsClose();
    ManagerMainWindow main;
    main.show();
    winReports& first = Manager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &first; }, TimeRoom::ms(5000)));
    first.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, TimeRoom::ms(5000)));

    // Declared after main so that it is destroyed first: a parent that went first would delete
    // this child, which lives on the stack.
    QLabel dialog(&main, Qt::Tool);
    dialog.show();
    winReports& second = Manager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &second; }, TimeRoom::ms(5000)));
    // Makes the main window, not the dialog, the last one active before the manager. Handing the
    // keyboard back to the previously active window would then pick main and fail the last check.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, TimeRoom::ms(5000)));
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &second; }, TimeRoom::ms(5000)));
    second.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, TimeRoom::ms(5000)));
}

// Wider: the End group and the buttons keep to the right edge and the popup widens. Taller:
// the list, the buttons and the check box go down; labels, groups and popup stay.
TEST_F(ManagerWindow, ControlsKeepToTheEdgesTheyAreAnchoredTo) {
    winReports& window = Manager();
    QWidget* content = window.centralWidget();
    const auto place = [](QWidget* control) {
        return control->geometry();
    };
    // Taken before the resize, as every expectation below is one of these rectangles shifted or
    // stretched.
    const QRect group1 = place(window.GroupBox1), group2 = place(window.GroupBox2), run = place(window.pbRun),
                list = place(window.lbReportTypes), dates = place(window.pmDates),
                exportButton = place(window.pbExport), check = place(window.chkUseSmallerFont),
                label = place(window.StaticText3);
    // Resizing the content directly gives exactly 100 by 50 more, with no window manager to alter
    // the size.
    content->resize(content->width() + 100, content->height() + 50);

    EXPECT_EQ(place(window.GroupBox1), group1);
    EXPECT_EQ(place(window.GroupBox2), group2.translated(100, 0));
    EXPECT_EQ(place(window.pbRun), run.translated(100, 50));
    EXPECT_EQ(place(window.pbExport), exportButton.translated(100, 50));
    // The list moves down by 50 and keeps its height; it does not grow into the new room.
    EXPECT_EQ(place(window.lbReportTypes), list.translated(0, 50));
    // Only the right edge moves: a popup at x 10 and 200 wide would stay at 10 and become 300
    // wide.
    EXPECT_EQ(place(window.pmDates), dates.adjusted(0, 0, 100, 0));
    EXPECT_EQ(place(window.chkUseSmallerFont), check.translated(0, 50));
    EXPECT_EQ(place(window.StaticText3), label);
}

} // namespace
