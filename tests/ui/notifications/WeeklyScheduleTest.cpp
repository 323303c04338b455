/*
 * Checks how the schedule's check boxes and time controls work on the selected recipient's record.
 * An edit goes into the record at once and reaches the store with OK, while unchecking a day
 * disables its controls and keeps its times. The reset to default times runs behind a question
 * whose "Delete" button is the one that resets. The tests share one recipient whose times differ
 * from the defaults, so that a reset or a lost value shows.
 */
#include "NotificationWindowFixture.h"

#include "datafile/clsT_UserProfile.h"
#include "support/TimeRoom.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

class WeeklyScheduleTest : public NotificationWindowFixture {
protected:
    // Monday is off and runs backwards, from 9 to 8; Wednesday starts at 6:15 and Saturday ends at
    // 12:00. The record is stored before open(), so the window starts with these values.
    winNotifications1& openWithOddTimes() {
        store("a@x.com", [](auto& p) {
            p.bMOnday = false;
            p.iMondayBegin = 9;
            p.iMondayEnd = 8;
            p.iWednesdayBegin = 6;
            p.iWednesdayBeginMinutes = 15;
            p.iSaturdayEnd = 12;
            p.iSaturdayEndMinutes = 0;
        });
        return open();
    }
};

TEST_F(WeeklyScheduleTest, ATimeControlWritesItsHourAndMinuteIntoTheRecord) {
    winNotifications1& w = openWithOddTimes();
    w.tcFridayEnd->setTime(QTime(17, 30));
    EXPECT_EQ(w.selectedUserProfile()->iFridayEnd, 17);
    EXPECT_EQ(w.selectedUserProfile()->iFridayEndMinutes, 30);
    // Hour and minute go to separate fields, 6 and 5; the 40 seconds affect neither.
    w.tcFridayStart->setTime(QTime(6, 5, 40));
    EXPECT_EQ(w.selectedUserProfile()->iFridayBegin, 6);
    EXPECT_EQ(w.selectedUserProfile()->iFridayBeginMinutes, 5);

    dialogs.queueAnswer(DialogService::kAction);
    // Monday, switched off with its start after its end, does not stop this save.
    w.ccOKCancel1_OKClicked();
    EXPECT_EQ(stored("a@x.com", "FridayEnd").toInt(), 17);
    EXPECT_EQ(stored("a@x.com", "FridayEndMinutes").toInt(), 30);
}

// As a person edits a day: the field's text selected whole, then the time typed over it.
TEST_F(WeeklyScheduleTest, ATimeTypedOverTheFieldIsTheTimeInTheRecord) {
    winNotifications1& w = openWithOddTimes();
    w.show();
    w.activateWindow();
    // setFocus() takes effect only in an active window, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, TimeRoom::ms(5000)));
    w.tcSaturdayEnd->setFocus();
    QTest::keyClick(w.tcSaturdayEnd, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.tcSaturdayEnd, QStringLiteral("17:30"));
    EXPECT_EQ(w.tcSaturdayEnd->time().hour(), 17) << w.tcSaturdayEnd->text().toStdString();
    EXPECT_EQ(w.selectedUserProfile()->iSaturdayEnd, 17);
    EXPECT_EQ(w.selectedUserProfile()->iSaturdayEndMinutes, 30);

    // Clicked into at the start of "6:15" and typed over.
    QLineEdit* edit = w.tcWednesdayStart->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // QTest delivers a click to the very widget it is given, so this goes to the line edit inside
    // the time control. "8:05" has to replace the old digits, not join them.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
    QTest::keyClicks(w.tcWednesdayStart, QStringLiteral("8:05"));
    EXPECT_EQ(w.selectedUserProfile()->iWednesdayBegin, 8) << w.tcWednesdayStart->text().toStdString();
    EXPECT_EQ(w.selectedUserProfile()->iWednesdayBeginMinutes, 5);
}

TEST_F(WeeklyScheduleTest, UncheckingADaySwitchesItsTimesOffAndKeepsThem) {
    winNotifications1& w = openWithOddTimes();
    const UserProfilePtr p = w.selectedUserProfile();
    w.chkWednesday->setChecked(false);
    EXPECT_FALSE(p->bWednesday);
    EXPECT_FALSE(w.tcWednesdayStart->isEnabled());
    EXPECT_FALSE(w.tcWednesdayEnd->isEnabled());
    EXPECT_EQ(p->iWednesdayBegin, 6);
    EXPECT_EQ(p->iWednesdayBeginMinutes, 15);
    w.chkWednesday->setChecked(true);
    EXPECT_TRUE(p->bWednesday);
    EXPECT_TRUE(w.tcWednesdayStart->isEnabled());
    EXPECT_TRUE(w.tcWednesdayEnd->isEnabled());
}

// The question's captions are swapped: the action button reads "Cancel" and the cancel button
// "Delete". So kCancel resets, while kAction and kNoButton change nothing.
struct ResetCase {
    const char* name;
    int answer;
    bool resets;
};

class DefaultTimesTest : public WeeklyScheduleTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(DefaultTimesTest, OnlyTheDeleteButtonResetsEveryDay) {
    winNotifications1& w = openWithOddTimes();
    const UserProfilePtr p = w.selectedUserProfile();
    w.chkThursday->setChecked(false); // the user switched Thursday off: its times are disabled
    // Taken after Thursday is switched off, so a declined reset must leave it off.
    const QString before = p->CopyProfile();
    dialogs.queueAnswer(GetParam().answer);
    w.btnDefaultTimes->click();

    ASSERT_EQ(dialogs.asked.size(), 1);
    const auto& asked = dialogs.asked.first();
    EXPECT_EQ(asked.icon, DialogService::Icon::Question);
    EXPECT_EQ(asked.message, "Warning!  Resetting Times");
    EXPECT_EQ(asked.explanation, "Are you sure you want to delete reset the days and times for this user?");
    EXPECT_EQ(asked.actionCaption, "Cancel");
    EXPECT_EQ(asked.cancelCaption, "Delete");

    if (!GetParam().resets) {
        EXPECT_EQ(p->CopyProfile(), before);
        EXPECT_EQ(w.tcWednesdayStart->time(), QTime(6, 15));
        EXPECT_FALSE(w.chkThursday->isChecked());
        return;
    }
    for (int day = 0; day < 7; ++day) {
        EXPECT_TRUE(w.dayCheckBox(day)->isChecked()) << day;
        EXPECT_TRUE(w.dayStart(day)->isEnabled()) << day;
        EXPECT_EQ(w.dayStart(day)->time(), QTime(0, 0, 0)) << day;
        // The control shows 23:59:59, while the record keeps hour 23 and minute 59.
        EXPECT_EQ(w.dayEnd(day)->time(), QTime(23, 59, 59)) << day;
    }
    const gDataFile::clsT_UserProfile fresh;
    // Builds the expected record from the old one: every day on, and just the hours that differed
    // put back, Monday's and Wednesday's start to 0, Monday's and Saturday's end to 23. Other
    // settings must survive the reset. Wednesday's 15 minutes are not changed here and yet the
    // texts match, as CopyProfile leaves minutes out; hence the separate checks below.
    EXPECT_EQ(p->CopyProfile(), [&] {
        gDataFile::clsT_UserProfile expected;
        expected.ApplyProfile(before);
        expected.bSunday = expected.bMOnday = expected.bTuesday = expected.bWednesday = expected.bThursday =
            expected.bFriday = expected.bSaturday = true;
        expected.iMondayBegin = expected.iWednesdayBegin = 0;
        expected.iMondayEnd = expected.iSaturdayEnd = 23;
        return expected.CopyProfile();
    }());
    EXPECT_EQ(p->iWednesdayBeginMinutes, 0);
    EXPECT_EQ(p->iSaturdayEndMinutes, 59);
    EXPECT_EQ(p->iThursdayEndMinutes, fresh.iThursdayEndMinutes);
}

INSTANTIATE_TEST_SUITE_P(Answers, DefaultTimesTest,
                         ::testing::Values(ResetCase{"Delete", DialogService::kCancel, true},
                                           ResetCase{"Cancel", DialogService::kAction, false},
                                           ResetCase{"EscapeOrClosed", DialogService::kNoButton, false}),
                         [](const ::testing::TestParamInfo<ResetCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(WeeklyScheduleTest, ARecipientWithAStartAfterItsEndIsAcceptedUntilTheWindowChecks) {
    winNotifications1& w = openWithOddTimes();
    // 18:00 to 6:00 goes into the record as set: changing one control neither swaps nor limits the
    // other.
    w.tcSundayStart->setTime(QTime(18, 0));
    w.tcSundayEnd->setTime(QTime(6, 0));
    EXPECT_EQ(w.selectedUserProfile()->iSundayBegin, 18);
    EXPECT_EQ(w.selectedUserProfile()->iSundayEnd, 6);
}

} // namespace
