/*
 * Checks what OK does with the pending changes. Recipients are validated in list order, and the
 * first invalid one is selected and reported with nothing written. Otherwise removals, changes,
 * new recipients and the e-mail settings are stored as one unit: after a database error the data
 * file keeps its old state and the window keeps the edits for another try. The host is told to
 * refresh its settings only when the save succeeded. refuse() brings about such an error for one
 * chosen address.
 */
#include "NotificationWindowFixture.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/ccOKCancel.h"
#include "core/UnhandledExceptions.h"
#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "ui/notifications/dlgEmail.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>

namespace {

class RecipientSaveTest : public NotificationWindowFixture {
protected:
    void add(const QString& address) {
        window->btnEmailAdd->click();
        dlgEmail* d = nullptr;
        for (dlgEmail* candidate : window->findChildren<dlgEmail*>())
            if (candidate->isVisible())
                d = candidate;
        ASSERT_TRUE(d);
        d->txtEmail->setText(address);
        d->ccOKCancel1_OKClicked();
    }
    void refuse(const QString& address) {
        // A trigger cannot hold bound parameters, so the address goes in as text. A TEMP trigger
        // belongs to the connection that made it and fires only for inserts made through db().
        // RAISE(ABORT) undoes the one statement but not the transaction, so earlier writes vanish
        // only if the save rolls back.
        db().SQLExecute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON t_userprofiles "
                                       "WHEN NEW.EMail = '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(address));
    }
    // OK as the button does it: a failure goes to the unhandled-exception handling.
    bool pressOK() {
        dialogs.queueAnswer(DialogService::kAction);
        try {
            window->ccOKCancel1_OKClicked();
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
};

TEST_F(RecipientSaveTest, AnInvalidRecipientIsSelectedReportedWithABeepAndNothingIsWritten) {
    store("a@x.com");
    store("bad", [](auto& p) {
        p.iSundayBegin = 18;
        p.iSundayEnd = 6;
        // Monday's 9 to 8 is the wrong way round too, but the day is off, so the message names
        // only the address and Sunday's 18 to 6.
        p.bMOnday = false;
        p.iMondayBegin = 9;
        p.iMondayEnd = 8;
    });
    store("c@x.com", [](auto& p) {
        p.iFridayBegin = 20;
        p.iFridayEnd = 1;
    }); // reported only later
    winNotifications1& w = open();
    w.ShowPage(winNotifications1::kPageEMails);
    w.chkAlarmEnter->setChecked(false); // an edit of "a@x.com", not to be written
    dialogs.queueAnswer(DialogService::kAction);
    w.ccOKCancel1_OKClicked();

    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(w.selectedUserProfile()->sEmail, "bad");
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(w.cvsErrors->isVisibleTo(&w));
    EXPECT_EQ(w.lblError->text(), "This does not appear to be a valid email address.\r\nSunday Begin and End "
                                  "times appears to be wrong.");
    // The window was on the e-mail page; it changes pages so that the reported row can be seen.
    EXPECT_EQ(w.currentPage(), winNotifications1::kPageUserProfiles);
    EXPECT_EQ(stored("a@x.com", "AlarmEnter").toInt(), 1);
    EXPECT_EQ(host.updateCalls, 0);

    // Corrected, the next invalid one is reported; a start equal to the end is valid.
    w.lstEmail->item(1, 0)->setText("bad@x.com");
    w.selectedUserProfile()->sEmail = "bad@x.com";
    w.tcSundayStart->setTime(QTime(6, 0));
    dialogs.queueAnswer(DialogService::kAction);
    w.ccOKCancel1_OKClicked();
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(w.lblError->text(), "Friday Begin and End times appears to be wrong.");
    EXPECT_EQ(beeps, 2);
}

TEST_F(RecipientSaveTest, OKIsAllOrNothingAndWritesEverythingOnceTheCauseIsGone) {
    store("old@x.com");
    store("gone@x.com");
    winNotifications1& w = open();
    w.selectedUserProfile()->bCautionExit = false; // a change of "gone@x.com", then removed
    select(1);
    w.chkFailureExit->setChecked(false); // a change of "old@x.com"
    select(0);
    w.btnEmailDelete->click();
    add("one@x.com");
    add("two@x.com");
    add("three@x.com");
    w.txtServer->setText("smtp.x.com"); // the EMails page is what OK stores
    // The refused one is the second of three new recipients, so other writes may already have been
    // made when the error comes, and they have to be undone.
    refuse("two@x.com");

    EXPECT_FALSE(pressOK());
    EXPECT_EQ(storedAddresses(), (QStringList{"gone@x.com", "old@x.com"}));
    EXPECT_EQ(stored("old@x.com", "FailureExit").toInt(), 1);
    EXPECT_EQ(cell("SELECT EMailServer FROM t_setup").toString(), "");
    EXPECT_EQ(host.updateCalls, 0);
    // One old row and three new ones: the edits survive the failure.
    EXPECT_TRUE(w.lstEmail->rowCount() == 4);

    db().SQLExecute("DROP TRIGGER refuse");
    // The second try has to do all the work again, so the failed one must not have left any
    // recipient marked as saved or deleted.
    EXPECT_TRUE(pressOK());
    EXPECT_EQ(storedAddresses(), (QStringList{"old@x.com", "one@x.com", "three@x.com", "two@x.com"}));
    EXPECT_EQ(stored("old@x.com", "FailureExit").toInt(), 0);
    EXPECT_EQ(cell("SELECT EMailServer FROM t_setup").toString(), "smtp.x.com");
    EXPECT_EQ(host.updateCalls, 1);
}

TEST_F(RecipientSaveTest, AFailedSaveKeepsTheWindowOpenAndReachesTheUnhandledExceptionHandling) {
    winNotifications1& w = open();
    // Shown so that isVisible() below can tell whether the window stayed open.
    w.show();
    add("a@x.com");
    refuse("a@x.com");
    int handled = 0;
    UnhandledExceptions::setHandler([&handled](const std::exception*) { ++handled; });
    dialogs.queueAnswer(DialogService::kAction);
    // As the button's click does it, through the event boundary.
    w.ccOKCancel1->pbLeft()->click();
    // Cleared right after the click because the handler refers to the local `handled`, which ends
    // with this test.
    UnhandledExceptions::setHandler({});
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(rowCount("t_userprofiles"), 0);
    w.close();
}

TEST_F(RecipientSaveTest, PendingRemovalsAreForgottenWhenTheListIsReadAgain) {
    store("a@x.com");
    store("b@x.com");
    winNotifications1& w = open();
    w.btnEmailDelete->click();
    ASSERT_EQ(w.deletedUserProfiles().size(), 1u);

    // An import of the same recipients reads the list again from the data file.
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The two rows give only the address and leave out the other columns.
    f.write("Email,UseShortVersion,UseHTML,AlarmEnter,AlarmExit,WarningEnter,WarningExit,CautionEnter,"
            "CautionExit,FailureEnter,FailureExit,AlarmStatusFrequency,Sunday,Monday,Tuesday,Wednesday,"
            "Thursday,Friday,Saturday,SundayBegin,SundayEnd,MondayBegin,MondayEnd,TuesdayBegin,TuesdayEnd,"
            "WednesdayBegin,WednesdayEnd,ThursdayBegin,ThursdayEnd,FridayBegin,FridayEnd,SaturdayBegin,"
            "SaturdayEnd,TestEmail\r\na@x.com\r\nb@x.com\r\n");
    // Closing writes out the buffered text, so the import reads the whole file.
    f.close();
    dialogs.queueFileName(path);
    dialogs.queueAnswer(DialogService::kAction); // "Import"
    w.btnImport_Action(1);
    EXPECT_EQ(listed(), (QStringList{"a@x.com", "b@x.com"}));
    EXPECT_TRUE(w.deletedUserProfiles().empty());

    EXPECT_TRUE(pressOK());
    EXPECT_EQ(storedAddresses(), (QStringList{"a@x.com", "b@x.com"}));
}

} // namespace
