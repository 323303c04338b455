/*
 * Tests the e-mail notifications window as a whole: its pages, menus, text limits, tab order,
 * opening, and what Cancel and OK do to the data file. Recipients are put in the data file with
 * store() before open(), since the window is to find them there. Answers to message boxes are
 * queued before the action that asks for them, because that action does not return until it is
 * answered. Button handlers are mostly called directly, while tests of typing, focus and pictures
 * show the window first.
 */
#include "NotificationWindowFixture.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/CNumbersOnly.h"
#include "app/controls/ccOKCancel.h"
#include "app/shell/MenuBar1.h"
#include "datafile/clsT_Setup.h"
#include "support/TimeRoom.h"
#include "ui/main/MonitorWindows.h"
#include "ui/notifications/NotificationsOpener.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Compares what the data file holds rather than what the window has in memory, which can differ
// until OK stores it.
class NotificationFrameTest : public NotificationWindowFixture {
protected:
    // Every row of both tables, to compare the data file before and after.
    QString dump() const {
        // Each value is followed by a bar and each row by a line feed, so a value that moves to
        // another column or row changes the text. Two dumps are meant to be compared with each
        // other, not read back.
        QString out;
        for (const char* table : {"t_setup", "t_userprofiles"}) {
            auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
            // The table name is joined into the text because SQL parameters can stand for values
            // but not for names; both names come from the fixed list above.
            RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
                *reader, QStringLiteral("SELECT * FROM ") + QLatin1String(table), {});
            while (!rs.AfterLastRow()) {
                // Columns are numbered from 1 up to and including FieldCount().
                for (int c = 1; c <= rs.FieldCount(); ++c)
                    out += rs.Value(c).toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
                rs.MoveNext();
            }
        }
        return out;
    }
};

TEST_F(NotificationFrameTest, OpensOnTheUserProfilesPageWithTheEditorEmptyAndDisabled) {
    winNotifications1& w = open();

    EXPECT_EQ(w.windowTitle(), "Email Notifications");
    EXPECT_EQ(w.centralWidget()->size(), QSize(950, 553));
    EXPECT_EQ(w.currentPage(), winNotifications1::kPageUserProfiles);
    EXPECT_TRUE(w.segments->button(0)->isChecked());
    // isVisibleTo() tells whether the error area would appear once the window is shown;
    // isVisible() would be false for everything in a window not yet on screen.
    EXPECT_FALSE(w.cvsErrors->isVisibleTo(&w));
    EXPECT_EQ(w.lstEmail->rowCount(), 0);
    EXPECT_FALSE(w.selectedUserProfile());
    // The list type is spelled out because these pointers have different classes, from which the
    // compiler could not deduce one.
    for (QWidget* c : std::initializer_list<QWidget*>{
             w.btnEmailEdit, w.btnEmailDelete, w.btnDefaultTimes, w.bbSendTest, w.txtEMailUserName,
             w.txtEmailPassword, w.st, w.st1, w.chkAlarmEnter, w.chkFailureExit, w.chkTestEmail,
             w.pmAlarmState, w.chkSunday, w.tcSundayStart, w.tcSaturdayEnd})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    for (QCheckBox* box : {w.chkAlarmEnter, w.chkWarningExit, w.chkTestEmail, w.chkSunday, w.chkSaturday})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // An index of -1 is a combo box without a selection, so no state is suggested while no
    // recipient is chosen.
    EXPECT_EQ(w.pmAlarmState->currentIndex(), -1);
    EXPECT_TRUE(w.btnEmailAdd->isEnabled());
}

TEST_F(NotificationFrameTest, TheSegmentsSwitchThePagesAndEachPageShowsOnlyItsControls) {
    winNotifications1& w = open();
    w.show();
    const struct {
        int page;
        QWidget* own;
        QWidget* other;
    } cases[] = {{1, w.txtSubject, w.lstEmail}, {2, w.txtServer, w.txtSubject}, {0, w.lstEmail, w.txtServer}};
    // The window starts on page 0, so the order 1, 2, 0 makes every click a real change. In each
    // case the other control belongs to the page just left: after page 2, for instance, the
    // subject field of page 1 must be gone. The OK/Cancel pair and Export lie outside the pages
    // and stay.
    for (const auto& c : cases) {
        w.segments->button(c.page)->click();
        EXPECT_EQ(w.PagePanel1->currentIndex(), c.page);
        EXPECT_TRUE(c.own->isVisible()) << c.page;
        EXPECT_FALSE(c.other->isVisible()) << c.page;
        EXPECT_TRUE(w.ccOKCancel1->isVisible());
        EXPECT_TRUE(w.btnExport->isVisible());
    }
    // The selected segment again leaves the page as it is.
    w.segments->button(0)->click();
    EXPECT_EQ(w.currentPage(), 0);
    w.close();
}

TEST_F(NotificationFrameTest, TheMenusAndIconsAreThoseOfTheWindow) {
    winNotifications1& w = open();
    QStringList exportRows, importRows;
    for (QAction* a : w.btnExport->menu()->actions())
        exportRows << a->text();
    for (QAction* a : w.btnImport->menu()->actions())
        importRows << a->text();
    // The order counts as much as the words: btnExport_Action and btnImport_Action take the row
    // number, 0 for the setup and 1 for the user profiles.
    EXPECT_EQ(exportRows, (QStringList{"Export Setup", "Export User Profiles"}));
    EXPECT_EQ(importRows, (QStringList{"Import Setup", "Import User Profiles"}));
    for (QToolButton* b : {w.btnEmailAdd, w.btnEmailEdit, w.btnEmailDelete, w.btnExport, w.btnImport})
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    EXPECT_EQ(w.btnExport->text(), "Export");
    EXPECT_EQ(w.btnImport->text(), "Import");
    EXPECT_EQ(w.GroupBox2->title(), "Day/Time Settings");
    EXPECT_EQ(w.chkTestEmail->text(), "Test");
    EXPECT_EQ(w.txtEmailPassword->echoMode(), QLineEdit::Password);
    // With plain text set, the label shows angle brackets as typed; by default QLabel may take
    // such text for markup.
    EXPECT_EQ(w.lblError->textFormat(), Qt::PlainText);
}

TEST_F(NotificationFrameTest, TypingStopsAtTheShortMessageLimitAndOneLineFieldsTakeNoLineBreak) {
    winNotifications1& w = open();
    w.show();
    // The field must be on the visible page before it can take the focus.
    w.ShowPage(winNotifications1::kPageMessages);
    w.txtShortMessage->clear(); // it shows the Alarm kind's short message
    w.txtMessage->clear();
    w.txtShortMessage->setFocus();
    // Of 165 typed characters the last five are refused.
    QTest::keyClicks(w.txtShortMessage, QString(165, QLatin1Char('x')));
    EXPECT_EQ(w.txtShortMessage->toPlainText().size(), 160);
    QTest::keyClick(w.txtShortMessage, Qt::Key_Backspace);
    // Backspace has left 159 characters, so "y" fills the last place and "z" is refused. The limit
    // is thus checked on each key, not once.
    QTest::keyClicks(w.txtShortMessage, "yz");
    EXPECT_EQ(w.txtShortMessage->toPlainText(), QString(159, QLatin1Char('x')) + "y");
    // The long message has no such limit, and 300 characters go in whole.
    QTest::keyClicks(w.txtMessage, QString(300, QLatin1Char('m')));
    EXPECT_EQ(w.txtMessage->toPlainText().size(), 300);

    // Each break character turns into one space, so "\r\n" leaves two and "\n" one. This also
    // holds for fields on pages not shown now and for the disabled user name.
    for (QLineEdit* field : {w.txtSubject, w.txtServer, w.txtFromAddress, w.txtEMailUserName})
        field->setText("one\r\ntwo\nthree");
    for (QLineEdit* field : {w.txtSubject, w.txtServer, w.txtFromAddress, w.txtEMailUserName})
        EXPECT_EQ(field->text(), "one  two three") << field->objectName().toStdString();
    w.close();
}

TEST_F(NotificationFrameTest, CancelRightAfterOpeningLeavesTheDataFileAsItWas) {
    store("b@x.com", [](auto& p) { p.bWarningEnter = true; });
    store("a@x.com", [](auto& p) { p.iSundayBegin = 8; });
    host.settings->iAlarmRangeSetting = 1; // showing a recipient clears its Warning flags in memory
    // Taken after the recipients are stored and before the window opens, so that opening itself is
    // covered by the comparison too.
    const QString before = dump();

    winNotifications1& w = open();
    w.ccOKCancel1_CancelClicked();

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(host.updateCalls, 0);
}

TEST_F(NotificationFrameTest, OKWithAnEmptyListStillStoresTheSetupAndRefreshesTheMainWindow) {
    winNotifications1& w = open();
    // Has to be queued first, as the question would come up inside the OK handler.
    dialogs.queueAnswer(DialogService::kAction); // "Save && Close" should e-mail be off
    w.ccOKCancel1_OKClicked();
    // One refresh for one OK; after Cancel the count stays at 0.
    EXPECT_EQ(host.updateCalls, 1);
    EXPECT_EQ(rowCount("t_setup"), 1);
    EXPECT_EQ(rowCount("t_userprofiles"), 0);
}

TEST_F(NotificationFrameTest, TheSettingsPanelOpensTheWindowModallyThroughItsOpener) {
    installNotificationsOpener();
    ASSERT_TRUE(MonitorWindows::openers().notifications);
    QString title;
    // The opener blocks until the window closes, so this is scheduled beforehand and runs inside
    // the window's own event loop. It searches the top-level widgets because the opener hands out
    // no pointer, and its Cancel is what lets the call below return.
    QTimer::singleShot(0, [&title] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* w = qobject_cast<winNotifications1*>(top); w && w->isVisible()) {
                title = w->windowTitle();
                w->ccOKCancel1_CancelClicked();
            }
        }
    });
    MonitorWindows::openers().notifications(host);
    // The title is still empty if the window was never found on screen.
    EXPECT_EQ(title, "Email Notifications");
    // The openers are shared by the whole program; clearing the entry keeps it from reaching later
    // tests.
    MonitorWindows::openers().notifications = nullptr;
}

TEST_F(NotificationFrameTest, HasTheProgramsMenuBarAboveItsContent) {
    winNotifications1& w = open();
    const auto* bar = w.findChild<QMenuBar*>(QStringLiteral("MenuBar1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(w.menuBar(), bar);
    QStringList menus, programMenus;
    for (const QAction* menu : bar->actions())
        menus << menu->objectName();
    // The expected names are drawn from the program's own menu table, so a menu added there but
    // not to this window fails here. The literal list further down also fixes their names and
    // order.
    for (const MenuBar1::Item& item : MenuBar1::Items()) {
        if (item.kind == MenuBar1::Kind::Menu)
            programMenus << item.name;
    }
    EXPECT_EQ(menus, programMenus);
    EXPECT_EQ(menus,
              (QStringList{"FileMenu", "EditMenu", "ReportsMenu", "UtilityMenu", "WindowMenu", "HelpMenu"}));
    // The items the window answers while it is in front, each in its menu.
    const struct {
        const char* menu;
        const char* item;
    } items[] = {{"FileMenu", "FileQuit"},     {"EditMenu", "EditCut"},
                 {"EditMenu", "EditPaste"},    {"WindowMenu", "WindowMinimize"},
                 {"WindowMenu", "WindowZoom"}, {"HelpMenu", "HelpAboutFulgara"}};
    for (const auto& row : items) {
        const auto* menu = bar->findChild<QMenu*>(QLatin1String(row.menu));
        ASSERT_NE(menu, nullptr) << row.menu;
        QStringList names;
        for (const QAction* action : menu->actions())
            names << action->objectName();
        EXPECT_TRUE(names.contains(QLatin1String(row.item))) << row.menu << " lacks " << row.item;
    }
    // The content keeps its design size under the bar.
    w.show();
    // Lets pending layout work finish before positions and sizes are read.
    QApplication::processEvents();
    EXPECT_EQ(w.centralWidget()->size(), QSize(950, 553));
    // QRect's bottom() is the last row inside the bar, one less than top plus height, so content
    // directly below lies just past it.
    EXPECT_GE(w.centralWidget()->y(), bar->geometry().bottom());
    EXPECT_TRUE(bar->isVisible());
    // The menu command acts on the window passed in; it must report success and also really close
    // it.
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("FileClose"), &w));
    EXPECT_FALSE(w.isVisible());
}

// Tab from stop to stop on a page: the sequence of widgets that take the focus, each once
// (a time field takes Tab for its minutes before handing the focus on).
QList<QWidget*> tabWalk(QWidget* first, int stops) {
    // Presses Tab and notes each change of focus, including the return to the first stop. With two
    // stops the result is first, second, first, which shows that the round closes.
    QList<QWidget*> walked;
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Up to three presses are allowed per stop because of the time fields. The walk ends once one
    // entry more than the number of stops is noted, and the press limit ends it if the focus gets
    // stuck.
    for (int press = 0; press < 3 * stops && walked.size() <= stops; ++press) {
        QWidget* now = QApplication::focusWidget();
        if (!now)
            break;
        // Presses that stay inside one widget give one entry, not several.
        if (walked.isEmpty() || walked.last() != now)
            walked << now;
        QTest::keyClick(now, Qt::Key_Tab);
    }
    return walked;
}

TEST_F(NotificationFrameTest, TabWalksEachPageFromTopToBottomAndLeftToRight) {
    store("a@x.com", [](auto& p) { p.bSunday = true; });
    winNotifications1& w = open();
    w.show();
    w.activateWindow();
    // Without an active window there is no focus widget, and the walk would come back empty.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, TimeRoom::ms(5000)));
    const QList<QWidget*> bottom = {w.btnExport, w.btnImport, static_cast<QWidget*>(w.ccOKCancel1->pbLeft()),
                                    static_cast<QWidget*>(w.ccOKCancel1->pbRight())};

    QList<QWidget*> profiles = {static_cast<QWidget*>(w.lstEmail),
                                w.chkAlarmEnter,
                                w.chkAlarmExit,
                                w.chkWarningEnter,
                                w.chkWarningExit,
                                w.chkCautionEnter,
                                w.chkCautionExit,
                                w.pmAlarmState,
                                w.chkFailureEnter,
                                w.chkFailureExit,
                                w.chkTestEmail};
    // Within a day the order is box, start, end, and the days follow each other, so the walk goes
    // along a row before moving down.
    for (int day = 0; day < 7; ++day)
        profiles << w.dayCheckBox(day) << w.dayStart(day) << w.dayEnd(day);
    profiles << w.btnEmailAdd << w.btnEmailEdit << w.btnEmailDelete << w.btnDefaultTimes;

    const QList<QWidget*> emails = {static_cast<QWidget*>(w.pmEmail),
                                    w.cbSecure,
                                    w.pmConnectionType,
                                    w.txtFromAddress,
                                    w.txtServer,
                                    w.bbSendTest,
                                    w.txtEMailPort,
                                    w.pmEmailAuthentication,
                                    w.txtEMailUserName,
                                    w.txtEmailPassword};

    const struct {
        int page;
        QList<QWidget*> stops;
    } pages[] = {{winNotifications1::kPageUserProfiles, profiles}, {winNotifications1::kPageEMails, emails}};
    for (const auto& page : pages) {
        w.ShowPage(page.page);
        // The segments are one stop, the page's own; the arrow keys move between them.
        QList<QWidget*> expected = {w.segments->checkedButton()};
        // Tab passes over disabled and hidden widgets, so the full design order is cut down to
        // what can take the focus now. The bottom buttons follow the stops of either page.
        for (QWidget* stop : page.stops + bottom) {
            if (stop->isEnabled() && stop->isVisible())
                expected << stop;
        }
        const QList<QWidget*> walked = tabWalk(expected.first(), int(expected.size()));
        // Names and classes are compared instead of pointers, so a failure prints both orders in
        // readable form.
        QStringList want, got;
        for (QWidget* stop : expected)
            want << stop->objectName() + QLatin1Char('/') + QLatin1String(stop->metaObject()->className());
        for (QWidget* stop : walked) {
            got << stop->objectName() + QLatin1Char('/') + QLatin1String(stop->metaObject()->className());
            EXPECT_TRUE(stop->isVisible()) << got.last().toStdString();
        }
        // Round the window and back to the first stop.
        want << want.first();
        EXPECT_EQ(got.join(u' ').toStdString(), want.join(u' ').toStdString()) << "page " << page.page;
    }
}

TEST_F(NotificationFrameTest, EachPageAndTheErrorAreaAreSavedAsPictures) {
    store("B@x.com");
    store("a@x.com", [](auto& p) { p.bUseHTML = true; });
    // A Sunday from 18 to 6 begins after it ends. The last picture depends on this recipient being
    // turned down by OK, which brings up the error area.
    store("bad", [](auto& p) {
        p.iSundayBegin = 18;
        p.iSundayEnd = 6;
    });
    winNotifications1& w = open();
    w.show();
    const QDir folder(screenshotFolder());
    // Indexed by page number, so the names must stay in the order of the pages.
    const char* names[] = {"notifications-user-profiles.png", "notifications-messages.png",
                           "notifications-emails.png"};
    for (int page = 0; page < 3; ++page) {
        w.ShowPage(page);
        const QImage picture = w.grab().toImage();
        // The content keeps its 553 pixels; the menu bar adds its own height, which depends on the
        // style and is therefore asked for.
        EXPECT_EQ(picture.size(), QSize(950, 553 + w.menuBar()->height()));
        EXPECT_TRUE(picture.save(folder.filePath(QLatin1String(names[page]))));
    }
    w.ShowPage(0);
    dialogs.queueAnswer(DialogService::kAction); // "Save && Close": e-mail is off
    w.ccOKCancel1_OKClicked();                   // "bad" fails its check
    // Stops here if the error area is missing, since the picture saved next would show the wrong
    // thing.
    ASSERT_TRUE(w.cvsErrors->isVisible());
    EXPECT_TRUE(w.grab().toImage().save(folder.filePath("notifications-errors.png")));
    w.close();
}

} // namespace
