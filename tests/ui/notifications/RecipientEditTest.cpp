/*
 * Checks how recipients are added, renamed and removed with the window's buttons and its address
 * dialog. A press opens the dialog, answer() fills it in and confirms, and the window then changes
 * its list and its profile objects. These edits reach the data file only when the window's own OK
 * is confirmed, so the tests look at the list before that and at the stored rows after it.
 */
#include "NotificationWindowFixture.h"

#include "app/controls/AlternatingList.h"
#include "datafile/clsT_UserProfile.h"
#include "ui/notifications/dlgEmail.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class RecipientEditTest : public NotificationWindowFixture {
protected:
    // The address dialog the last press opened.
    dlgEmail* dialog() const {
        // Only a visible dialog counts, so one that was closed but still exists as a child is
        // passed over. Null means that none is open.
        const auto dialogs = window->findChildren<dlgEmail*>();
        for (dlgEmail* d : dialogs) {
            if (d->isVisible())
                return d;
        }
        return nullptr;
    }
    void answer(const QString& typed) {
        dlgEmail* d = dialog();
        // A failed ASSERT leaves answer() alone; the calling test goes on.
        ASSERT_TRUE(d);
        d->txtEmail->setText(typed);
        d->ccOKCancel1_OKClicked();
    }
};

TEST_F(RecipientEditTest, AnAddedAddressIsTrimmedAppendedUnselectedAndStoredWithTheDefaults) {
    store("z@x.com");
    winNotifications1& w = open();
    w.btnEmailAdd->click();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->windowTitle(), "EMail Address Edit");
    EXPECT_EQ(dialog()->size(), QSize(480, 134));
    EXPECT_EQ(dialog()->txtEmail->text(), "");
    answer(" a@b.com ");

    EXPECT_EQ(listed(), (QStringList{"z@x.com", "a@b.com"}));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(w.selectedUserProfile()->sEmail, "z@x.com");
    EXPECT_EQ(w.lstEmail->item(1, 1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.lstEmail->item(1, 2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(rowCount("t_userprofiles"), 1);

    // The answer is queued before OK because the question is asked and answered inside that call.
    dialogs.queueAnswer(DialogService::kAction); // "Save && Close"
    w.ccOKCancel1_OKClicked();
    EXPECT_EQ(host.updateCalls, 1);
    const char* on[] = {"AlarmEnter",   "AlarmExit",   "WarningEnter", "WarningExit",
                        "CautionEnter", "CautionExit", "FailureEnter", "FailureExit",
                        "Sunday",       "Monday",      "Tuesday",      "Wednesday",
                        "Thursday",     "Friday",      "Saturday",     "SundayEnd"};
    // "SundayEnd" can stand among the flags because any value but 0 passes here; its exact hour,
    // 23, is checked next.
    for (const char* column : on)
        EXPECT_NE(stored("a@b.com", column).toInt(), 0) << column;
    EXPECT_EQ(stored("a@b.com", "SundayEnd").toInt(), 23);
    EXPECT_EQ(stored("a@b.com", "SaturdayEndMinutes").toInt(), 59);
    for (const char* column : {"UseShortVersion", "UseHTML", "TestEmail", "AlarmStatusFrequency",
                               "MondayBegin", "MondayBeginMinutes"})
        EXPECT_EQ(stored("a@b.com", column).toInt(), 0) << column;
}

TEST_F(RecipientEditTest, TheDialogRefusesBlankAndMalformedAddressesAndStaysOpen) {
    winNotifications1& w = open();
    w.btnEmailAdd->click();
    // All three answers go to one dialog: answer() asserts a visible one, so a dialog that closed
    // on a refusal would fail the next call. Spaces alone count as blank.
    answer("   ");
    answer("no at sign");
    answer("a@b.com\nBcc: x@y.com"); // the field keeps one line: the line break became a blank
    EXPECT_EQ(boxes(), (QStringList{"Validation Error / EMails cannot be blank.",
                                    "Validation Error / This email does not appear to be valid.",
                                    "Validation Error / This email does not appear to be valid."}));
    EXPECT_FALSE(dialog()->txtEmail->text().contains('\n'));
    EXPECT_EQ(listed(), QStringList());
    dialog()->ccOKCancel1_CancelClicked();
    EXPECT_FALSE(dialog());
    EXPECT_EQ(listed(), QStringList());
}

// The dialog takes exactly the addresses the recipients import takes back: what it lets
// through is exported, and an export the import refuses would lose every recipient on the
// way back.
TEST_F(RecipientEditTest, TheDialogTakesTheLongestAddressTheImportTakesAndRefusesALongerOne) {
    const auto address = [](qsizetype length) {
        // "@x.com" has 6 characters, so a length of 254 means 248 letters and the ending.
        return QString(length - 6, QLatin1Char('a')) + "@x.com";
    };
    const QString tooLong = "Validation Error / This email is longer than 254 characters.";
    struct Case {
        qsizetype length;
        bool taken;
    };
    winNotifications1& w = open();
    for (const Case c : {Case{254, true}, Case{255, false}, Case{313, false}}) {
        SCOPED_TRACE(c.length);
        // The boxes add up over the loop, so each case looks only at those that come after this
        // count.
        const int before = static_cast<int>(boxes().size());
        w.btnEmailAdd->click();
        answer(address(c.length));
        if (c.taken) {
            EXPECT_EQ(boxes().size(), before);
            EXPECT_FALSE(dialog());
        } else {
            EXPECT_EQ(boxes().mid(before), QStringList{tooLong});
            ASSERT_TRUE(dialog());
            // The text stays as typed, for the user to shorten.
            EXPECT_EQ(dialog()->txtEmail->text(), address(c.length));
            dialog()->ccOKCancel1_CancelClicked();
        }
    }
    EXPECT_EQ(listed(), QStringList{address(254)});

    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    dialogs.queueFileName(path);
    w.btnExport_Action(1);
    // The same path is queued again, so the import reads what the export has just written.
    dialogs.queueFileName(path);
    dialogs.queueAnswer(DialogService::kAction); // "Import"
    const int before = static_cast<int>(boxes().size());
    w.btnImport_Action(1);
    EXPECT_FALSE(boxes().mid(before).join('\n').contains("Import Error")) << boxes().join('\n').toStdString();
    EXPECT_EQ(listed(), QStringList{address(254)});
}

TEST_F(RecipientEditTest, EditRenamesTheSelectedRowWhateverOtherRowsHoldTheSameAddress) {
    store("A@x.com");
    store("a@x.com");
    winNotifications1& w = open();
    select(1);
    // Held across the rename to show that the window changes this very object and does not put a
    // new one in its place.
    const UserProfilePtr second = w.selectedUserProfile();
    w.btnEmailEdit->click();
    EXPECT_EQ(dialog()->txtEmail->text(), "a@x.com");
    answer("c@x.com");
    EXPECT_EQ(listed(), (QStringList{"A@x.com", "c@x.com"}));
    EXPECT_EQ(second->sEmail, "c@x.com");

    // A change of letter case alone renames too; no change at all does nothing.
    select(0);
    w.btnEmailEdit->click();
    answer("a@X.com");
    EXPECT_EQ(listed(), (QStringList{"a@X.com", "c@x.com"}));
    w.btnEmailEdit->click();
    answer("a@X.com");
    w.btnEmailEdit->click();
    dialog()->ccOKCancel1_CancelClicked();
    EXPECT_EQ(listed(), (QStringList{"a@X.com", "c@x.com"}));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(RecipientEditTest, ARowWithAnEmptyAddressIsRenamedNotAddedAgain) {
    store("");
    winNotifications1& w = open();
    // An empty old address must not be taken for a new recipient: one row has to remain, and the
    // object already in the list gets the name.
    const UserProfilePtr empty = w.selectedUserProfile();
    w.btnEmailEdit->click();
    answer("named@x.com");
    EXPECT_EQ(listed(), QStringList{"named@x.com"});
    EXPECT_EQ(empty->sEmail, "named@x.com");
}

TEST_F(RecipientEditTest, ARowThatLeftTheListMeanwhileIsReportedAndNothingChanges) {
    store("a@x.com");
    store("b@x.com");
    winNotifications1& w = open();
    w.btnEmailEdit->click();
    dlgEmail* d = dialog();
    w.btnEmailDelete_Action(); // the row goes while the dialog is open
    d->txtEmail->setText("c@x.com");
    d->ccOKCancel1_OKClicked();
    EXPECT_EQ(boxes(), QStringList{"Error / Could not find email in the list."});
    EXPECT_EQ(listed(), QStringList{"b@x.com"});
}

TEST_F(RecipientEditTest, DeleteRemovesTheRowWithoutAskingAndOKDeletesTheRecipient) {
    store("a@x.com");
    store("b@x.com");
    winNotifications1& w = open();
    w.btnEmailDelete->click();
    EXPECT_EQ(listed(), QStringList{"b@x.com"});
    // The selection does not move on to the row that is left, so the controls that work on a
    // selected recipient are off.
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_FALSE(w.selectedUserProfile());
    EXPECT_FALSE(w.btnEmailEdit->isEnabled());
    EXPECT_FALSE(w.btnEmailDelete->isEnabled());
    EXPECT_FALSE(w.chkAlarmEnter->isEnabled());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    ASSERT_EQ(w.deletedUserProfiles().size(), 1u);

    // A recipient added and removed again is neither inserted nor deleted.
    w.btnEmailAdd->click();
    answer("new@x.com");
    select(1);
    w.btnEmailDelete->click();
    // The recipient that was never stored joins the pending removals too, so the save has to cope
    // with an entry that has no row in the data file.
    EXPECT_EQ(w.deletedUserProfiles().size(), 2u);

    dialogs.queueAnswer(DialogService::kAction);
    w.ccOKCancel1_OKClicked();
    EXPECT_EQ(storedAddresses(), QStringList{"b@x.com"});
}

} // namespace
