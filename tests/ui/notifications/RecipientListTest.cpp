/*
 * Checks what the window shows for stored recipients and when a change in a control reaches the
 * profile object. Selecting a row fills the check boxes, the popup and the times from that row's
 * profile. A change of a choice there is written to the profile at once, while the check cells in
 * the list are taken over only on OK. The alarm range setting is put into the host before open(),
 * so that it already holds for the first row shown.
 */
#include "NotificationWindowFixture.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/PopupMenuPXR.h"
#include "datafile/clsT_UserProfile.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimeEdit>

using gDataFile::clsT_UserProfile;

namespace {

class RecipientListTest : public NotificationWindowFixture {
protected:
    QColor headingColour(QLabel* label) const { return label->palette().color(QPalette::WindowText); }
};

TEST_F(RecipientListTest, TheListIsInByteOrderAndTheFirstRowIsShown) {
    store("b@x.com");
    store("B@x.com", [](auto& p) { p.bUseShortVersion = true; });
    store("a@x.com", [](auto& p) {
        p.bUseHTML = true;
        p.bCautionExit = false;
        p.iAlarmStatusFrequency = 15;
        p.bTuesday = false;
        p.iTuesdayBegin = 7;
        p.iTuesdayBeginMinutes = 45;
    });
    winNotifications1& w = open();

    EXPECT_EQ(listed(), (QStringList{"B@x.com", "a@x.com", "b@x.com"}));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(w.selectedUserProfile()->sEmail, "B@x.com");
    // Column 1 is the short version cell, column 2 the HTML cell.
    EXPECT_EQ(w.lstEmail->item(0, 1)->checkState(), Qt::Checked);
    EXPECT_EQ(w.lstEmail->item(1, 2)->checkState(), Qt::Checked);
    EXPECT_TRUE(w.btnEmailEdit->isEnabled());
    EXPECT_TRUE(w.btnEmailDelete->isEnabled());
    EXPECT_TRUE(w.btnDefaultTimes->isEnabled());

    select(1);
    EXPECT_EQ(w.selectedUserProfile()->sEmail, "a@x.com");
    EXPECT_FALSE(w.chkCautionExit->isChecked());
    EXPECT_TRUE(w.chkCautionEnter->isChecked());
    EXPECT_EQ(w.pmAlarmState->currentText(), "15");
    EXPECT_FALSE(w.chkTuesday->isChecked());
    // A day that is off still has its times enabled: only a click switches them.
    EXPECT_TRUE(w.tcTuesdayStart->isEnabled());
    EXPECT_EQ(w.tcTuesdayStart->time(), QTime(7, 45));
    EXPECT_EQ(w.tcTuesdayEnd->time(), QTime(23, 59));
}

TEST_F(RecipientListTest, UnderRangeSettingOneTheWarningChoicesAreWithdrawnForTheShownRecipientOnly) {
    // The example a user meets: three addresses, two with Warning e-mails on.
    store("b@x.com");
    store("B@x.com");
    store("a@x.com");
    host.settings->iAlarmRangeSetting = 1;
    winNotifications1& w = open();
    EXPECT_EQ(listed(), (QStringList{"B@x.com", "a@x.com", "b@x.com"}));

    select(1);
    EXPECT_FALSE(w.chkWarningEnter->isChecked());
    EXPECT_FALSE(w.chkWarningExit->isChecked());
    EXPECT_FALSE(w.chkWarningEnter->isEnabled());
    EXPECT_FALSE(w.chkWarningExit->isEnabled());
    EXPECT_EQ(headingColour(w.lblWarning), QColor(0x8F, 0x8F, 0x8F));
    EXPECT_TRUE(w.chkCautionEnter->isEnabled());
    EXPECT_EQ(headingColour(w.lblCaution), QColor(Qt::black));

    dialogs.queueAnswer(DialogService::kAction);
    w.ccOKCancel1_OKClicked();
    // No box was clicked: showing the recipient under this setting is enough for both choices to
    // be stored as off.
    EXPECT_EQ(stored("a@x.com", "WarningEnter").toInt(), 0);
    EXPECT_EQ(stored("a@x.com", "WarningExit").toInt(), 0);
    // Never shown while the window was open: its choices stay.
    EXPECT_EQ(stored("b@x.com", "WarningEnter").toInt(), 1);
    EXPECT_EQ(stored("b@x.com", "WarningExit").toInt(), 1);
}

TEST_F(RecipientListTest, RangeSettingsZeroAndTwoLeaveTheCautionChoices) {
    store("a@x.com");
    struct Case {
        qint64 range;
        bool warningEnabled;
    };
    for (const Case c : {Case{0, true}, Case{2, false}}) {
        host.settings->iAlarmRangeSetting = c.range;
        // Each pass builds a new window over the same stored recipient, and nothing is saved in
        // between, so the first setting leaves no trace in the second.
        winNotifications1& w = open();
        EXPECT_EQ(w.chkWarningEnter->isEnabled(), c.warningEnabled) << c.range;
        EXPECT_TRUE(w.chkCautionEnter->isEnabled()) << c.range;
        EXPECT_TRUE(w.chkCautionExit->isChecked()) << c.range;
        EXPECT_EQ(headingColour(w.lblCaution), QColor(Qt::black)) << c.range;
    }
}

TEST_F(RecipientListTest, ShowingARecipientWritesNothingBackAndClicksWriteAtOnce) {
    store("a@x.com", [](auto& p) {
        p.bAlarmExit = false;
        p.iAlarmStatusFrequency = 3; // no row of the popup
        p.iMondayEnd = 17;
        p.iMondayEndMinutes = 5;
    });
    store("b@x.com");
    winNotifications1& w = open();
    const UserProfilePtr a = w.selectedUserProfile();
    const QString before = a->CopyProfile();

    // A frequency of 3 matches no row, so the popup shows none. Writing that state back while rows
    // change would lose the 3.
    EXPECT_EQ(w.pmAlarmState->currentIndex(), -1);
    select(1);
    select(0);
    EXPECT_EQ(a->CopyProfile(), before);
    EXPECT_EQ(a->iAlarmStatusFrequency, 3);
    EXPECT_EQ(a->iMondayEndMinutes, 5);

    w.chkFailureEnter->setChecked(false);
    EXPECT_FALSE(a->bFailureEnter);
    w.chkAlarmExit->setChecked(true);
    EXPECT_TRUE(a->bAlarmExit);
    w.chkTestEmail->setChecked(false);
    EXPECT_FALSE(a->bTestEmail);
    // The number comes from the text of the row, with "Off" standing for 0.
    const struct {
        QString row;
        qint64 stored;
    } rows[] = {{"25", 25}, {"Off", 0}, {"1", 1}};
    for (const auto& r : rows) {
        w.pmAlarmState->setCurrentText(r.row);
        EXPECT_EQ(a->iAlarmStatusFrequency, r.stored) << r.row.toStdString();
    }
    // Leaving the row and coming back fills the box again from the profile, so the change must be
    // held there and not only in the box.
    select(1);
    select(0);
    EXPECT_FALSE(w.chkFailureEnter->isChecked());
}

TEST_F(RecipientListTest, AUseCellChangesOnlyTheCellUntilTheWindowChecks) {
    store("a@x.com");
    winNotifications1& w = open();
    w.lstEmail->item(0, 2)->setCheckState(Qt::Checked);
    EXPECT_FALSE(w.selectedUserProfile()->bUseHTML);

    // OK carries the cells over into the profile and saves it; only column 2 was ticked, so the
    // short version stays 0.
    dialogs.queueAnswer(DialogService::kAction);
    w.ccOKCancel1_OKClicked();
    EXPECT_EQ(stored("a@x.com", "UseHTML").toInt(), 1);
    EXPECT_EQ(stored("a@x.com", "UseShortVersion").toInt(), 0);
}

} // namespace
