/*
 * Checks which stored recipients are picked at a given moment, both for mode-change notifications
 * and for alarm-state reminders. A test stores profiles, puts the fixture's clock on a local time,
 * and then asks FindEMails or FindAlarmStateEMails who is due. The clock has to be set before the
 * query, because the finders take no time argument. Notification windows are measured to the
 * minute, reminder windows to the hour, so the two have separate case tables. KindTest leaves
 * clock and windows alone, so that only the subscription flags decide its results.
 */
#include "DataFileFixture.h"

#include "datafile/clsT_UserProfile.h"
#include "support/LocalZone.h"

#include <set>
#include <string>

using gDataFile::clsT_UserProfile;

namespace {

// The fixture's clock stands on a Monday.
const QDate kMonday(2024, 6, 3);

QDateTime at(const QDate& day, int h, int m, int s) {
    return QDateTime(day, QTime(h, m, s), Qt::LocalTime);
}

// A set makes the comparison independent of the order in which the finder returns rows. It also
// folds repeated addresses, so tests that care about the count look at size() instead.
std::set<std::string> addresses(const gDataFile::UserProfiles& list) {
    std::set<std::string> out;
    for (const auto& p : list)
        out.insert(p->sEmail.toStdString());
    return out;
}

// A new profile starts subscribed to all eight events, so a test about a single event has to clear
// them first. Days, windows and the reminder frequency keep their values.
void noEvents(clsT_UserProfile& p) {
    p.bAlarmEnter = p.bAlarmExit = p.bWarningEnter = p.bWarningExit = false;
    p.bCautionEnter = p.bCautionExit = p.bFailureEnter = p.bFailureExit = false;
}

// Nothing is checked here, so a case may pass hour 24 or an end before the begin. The other six
// days keep their default window.
void mondayWindow(clsT_UserProfile& p, int bh, int bm, int eh, int em) {
    p.iMondayBegin = bh;
    p.iMondayBeginMinutes = bm;
    p.iMondayEnd = eh;
    p.iMondayEndMinutes = em;
}

class SelectionTest : public DataFileFixture {
protected:
    // The edit runs on a profile holding the defaults and before Save, so a test states only what
    // differs from a new recipient. It is called before store returns, which is why callers may
    // capture locals by reference.
    void store(const char* address, const std::function<void(clsT_UserProfile&)>& edit) {
        clsT_UserProfile p;
        p.sEmail = QString::fromLatin1(address);
        edit(p);
        p.Save();
    }
    void setTime(const QDate& day, int h, int m, int s) { clock.set(at(day, h, m, s)); }
};

// ---- the minute window of mode-change notifications ----

struct ScheduleWindowCase {
    int bh, bm, eh, em; // Monday's window
    int h, m, s;        // the time on Monday
    bool selected;
};

// The first base supplies the open data file and the clock, the second the case under test.
class WindowTest : public SelectionTest, public ::testing::WithParamInterface<ScheduleWindowCase> {};

TEST_P(WindowTest, SelectsFromTheBeginMinuteToTheEndOfTheEndMinute) {
    const ScheduleWindowCase c = GetParam();
    store("w@x.com", [&](clsT_UserProfile& p) { mondayWindow(p, c.bh, c.bm, c.eh, c.em); });
    setTime(kMonday, c.h, c.m, c.s);
    // Kind 7 selects recipients whatever they subscribe to, so the window alone decides here. With
    // a window of 08:00 to 17:00, 17:00:59 still selects because the end minute counts in full,
    // and 17:01:00 does not.
    EXPECT_EQ(clsT_UserProfile::FindEMails(7, 0, 0).size(), c.selected ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowTest,
    ::testing::Values(
        // 08:00 to 17:00
        ScheduleWindowCase{8, 0, 17, 0, 7, 59, 59, false}, ScheduleWindowCase{8, 0, 17, 0, 8, 0, 0, true},
        ScheduleWindowCase{8, 0, 17, 0, 17, 0, 59, true}, ScheduleWindowCase{8, 0, 17, 0, 17, 1, 0, false},
        // the default window, and an end of 00:00, hold the whole day
        ScheduleWindowCase{0, 0, 23, 59, 0, 0, 0, true}, ScheduleWindowCase{0, 0, 23, 59, 23, 59, 59, true},
        ScheduleWindowCase{0, 0, 0, 0, 23, 59, 59, true}, ScheduleWindowCase{0, 0, 0, 0, 0, 0, 0, true},
        // an end at hour 24 means the end of the day
        ScheduleWindowCase{10, 0, 24, 0, 23, 59, 59, true}, ScheduleWindowCase{10, 0, 24, 0, 9, 59, 59, false},
        // one minute
        ScheduleWindowCase{12, 0, 12, 0, 12, 0, 30, true}, ScheduleWindowCase{12, 0, 12, 0, 12, 1, 0, false},
        ScheduleWindowCase{12, 0, 12, 0, 11, 59, 59, false},
        // a window across midnight is never open
        ScheduleWindowCase{22, 0, 6, 0, 23, 0, 0, false}, ScheduleWindowCase{22, 0, 6, 0, 5, 0, 0, false},
        // minutes count, not only hours
        ScheduleWindowCase{8, 30, 17, 15, 8, 29, 59, false}, ScheduleWindowCase{8, 30, 17, 15, 17, 15, 59, true},
        ScheduleWindowCase{8, 30, 17, 15, 17, 16, 0, false}));

// At Monday noon the first profile is out by its day flag and the second is in. On Tuesday the
// first is in, while the second waits until 20:00. A finder looking at the wrong day would swap
// the two answers.
TEST_F(SelectionTest, OnlyTodaysFlagAndWindowCount) {
    store("mondayoff@x.com", [](clsT_UserProfile& p) { p.bMOnday = false; });
    store("tuesdaylate@x.com", [](clsT_UserProfile& p) {
        p.iTuesdayBegin = 20;
        mondayWindow(p, 0, 0, 23, 59);
    });
    setTime(kMonday, 12, 0, 0);
    EXPECT_EQ(addresses(clsT_UserProfile::FindEMails(7, 0, 0)), (std::set<std::string>{"tuesdaylate@x.com"}));
    setTime(kMonday.addDays(1), 12, 0, 0);
    EXPECT_EQ(addresses(clsT_UserProfile::FindEMails(7, 0, 0)), (std::set<std::string>{"mondayoff@x.com"}));
}

// Rows of an older file got their minute columns later, holding NULL: they count as minute 0.
TEST_F(SelectionTest, NullMinutesReadAsZero) {
    // Plain SQL can leave the minute columns out, which a saved profile cannot be relied on to do.
    // The window is then 08:00 to 17:00, open until 17:00:59.
    db().SQLExecute("INSERT INTO t_userprofiles (EMail, Monday, MondayBegin, MondayEnd, AlarmEnter) "
                    "VALUES ('old@x.com', 1, 8, 17, 1)");
    ASSERT_FALSE(db().Error());
    setTime(kMonday, 7, 59, 59);
    // Kind 0 with modes 1 and 2 calls for AlarmEnter alone, the one event this row subscribes to.
    EXPECT_TRUE(clsT_UserProfile::FindEMails(0, 1, 2).empty());
    setTime(kMonday, 8, 0, 0);
    EXPECT_EQ(clsT_UserProfile::FindEMails(0, 1, 2).size(), 1u);
    setTime(kMonday, 17, 1, 0);
    EXPECT_TRUE(clsT_UserProfile::FindEMails(0, 1, 2).empty());
    // 17:01 still lies in the end hour that reminders count in full, so it is the absent frequency
    // that keeps this row out.
    EXPECT_TRUE(clsT_UserProfile::FindAlarmStateEMails().empty());
}

// Windows are clock times of the day: a daylight-saving change moves neither end.
TEST_F(SelectionTest, WindowsFollowTheWallClockAcrossDaylightSavingChanges) {
    // The zone must be in place before the times below are built and converted, since their
    // meaning depends on it.
    LocalZone zone("Europe/Berlin");
    const QDate springForward(2024, 3, 31); // a Sunday: 02:00 becomes 03:00
    const QDate fallBack(2024, 10, 27);     // a Sunday: 03:00 becomes 02:00
    // The window runs from 02:30 to 03:10, so on the spring day its begin falls into the hour that
    // does not exist.
    store("gap@x.com", [](clsT_UserProfile& p) {
        p.iSundayBegin = 2;
        p.iSundayBeginMinutes = 30;
        p.iSundayEnd = 3;
        p.iSundayEndMinutes = 10;
    });
    clock.set(QDateTime(springForward, QTime(1, 59, 59)));
    EXPECT_TRUE(clsT_UserProfile::FindEMails(7, 0, 0).empty());
    // This is one second after 01:59:59, yet the window is open because the clock shows 03:00.
    // Counting elapsed minutes since midnight would give 120, short of the begin at 150, and would
    // wrongly select nobody.
    clock.set(QDateTime(springForward, QTime(3, 0, 0)));
    EXPECT_EQ(clsT_UserProfile::FindEMails(7, 0, 0).size(), 1u);
    clock.set(QDateTime(springForward, QTime(3, 11, 0)));
    EXPECT_TRUE(clsT_UserProfile::FindEMails(7, 0, 0).empty());

    // 02:45 comes twice; both are inside the window.
    const QDateTime firstPass = QDateTime(fallBack, QTime(0, 45), Qt::UTC); // 02:45 summer time
    // Both moments are built from UTC, because a local 02:45 does not say which pass is meant:
    // 00:45 UTC is two hours behind it, 01:45 UTC one hour.
    const QDateTime secondPass = firstPass.addSecs(3600);                   // 02:45 winter time
    // These two checks prove that the zone took effect. Without it the selections below would test
    // some other time of day.
    ASSERT_EQ(firstPass.toLocalTime().time(), QTime(2, 45));
    ASSERT_EQ(secondPass.toLocalTime().time(), QTime(2, 45));
    clock.set(firstPass);
    EXPECT_EQ(clsT_UserProfile::FindEMails(7, 0, 0).size(), 1u);
    clock.set(secondPass);
    EXPECT_EQ(clsT_UserProfile::FindEMails(7, 0, 0).size(), 1u);
}

TEST_F(SelectionTest, EmptyTableSelectsNobody) {
    EXPECT_TRUE(clsT_UserProfile::FindEMails(0, 1, 0).empty());
    EXPECT_TRUE(clsT_UserProfile::FindAlarmStateEMails().empty());
}

// ---- who hears of which kind ----

struct SelectionKindCase {
    // The three numbers go to FindEMails in this order.
    qint64 kind, mode, otherMode;
    std::set<std::string> expected;
};

class KindTest : public SelectionTest, public ::testing::WithParamInterface<SelectionKindCase> {
protected:
    void SetUp() override {
        // The base must run first: it opens the data file that store writes to.
        SelectionTest::SetUp();
        // One recipient per event, named after it, and one with reminders only.
        struct Sub {
            const char* address;
            // A pointer to member lets one loop set a different flag for each recipient.
            bool clsT_UserProfile::*flag;
        };
        const Sub subs[] = {
            {"AlarmEnter", &clsT_UserProfile::bAlarmEnter},
            {"AlarmExit", &clsT_UserProfile::bAlarmExit},
            {"WarningEnter", &clsT_UserProfile::bWarningEnter},
            {"WarningExit", &clsT_UserProfile::bWarningExit},
            {"CautionEnter", &clsT_UserProfile::bCautionEnter},
            {"CautionExit", &clsT_UserProfile::bCautionExit},
            {"FailureEnter", &clsT_UserProfile::bFailureEnter},
            {"FailureExit", &clsT_UserProfile::bFailureExit},
        };
        for (const Sub& sub : subs) {
            store(sub.address, [&](clsT_UserProfile& p) {
                noEvents(p);
                p.*sub.flag = true;
            });
        }
        store("Reminders", [](clsT_UserProfile& p) {
            noEvents(p);
            // The other recipients keep the default frequency of 0, so kind 9 finds this one
            // alone. The value is negative to show that kind 9 accepts it, although
            // FindAlarmStateEMails does not.
            p.iAlarmStatusFrequency = -5;
        });
    }
};

// The clock is left on the fixture's Monday and the windows on their whole-day default, so nobody
// is filtered out by time.
TEST_P(KindTest, SelectsTheSubscribersTheKindAndModesCallFor) {
    const SelectionKindCase c = GetParam();
    EXPECT_EQ(addresses(clsT_UserProfile::FindEMails(c.kind, c.mode, c.otherMode)), c.expected);
}

const std::set<std::string> kEveryone = {"AlarmEnter",   "AlarmExit",    "WarningEnter",
                                         "WarningExit",  "CautionEnter", "CautionExit",
                                         "FailureEnter", "FailureExit",  "Reminders"};

// The third number changes who is called. For kind 0 and mode 1, a 2 gives AlarmEnter only, a 3
// adds WarningEnter, and a 0 adds CautionEnter as well. Kind 42 has no rule of its own here and
// selects everyone, as kind 7 does.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindTest,
    ::testing::Values(SelectionKindCase{0, 1, 0, {"AlarmEnter", "WarningEnter", "CautionEnter"}},
                      SelectionKindCase{0, 1, 3, {"AlarmEnter", "WarningEnter"}}, SelectionKindCase{0, 1, 2, {"AlarmEnter"}},
                      SelectionKindCase{0, 1, -1, {"AlarmEnter"}}, SelectionKindCase{1, 2, 0, {"WarningEnter", "CautionEnter"}},
                      SelectionKindCase{1, 2, 3, {"WarningEnter"}}, SelectionKindCase{2, 3, 0, {"CautionEnter"}},
                      SelectionKindCase{3, -1, 1, {"FailureEnter"}},
                      SelectionKindCase{4, 0, 1, {"AlarmExit", "WarningExit", "CautionExit"}},
                      SelectionKindCase{4, 3, 1, {"AlarmExit", "WarningExit", "CautionExit"}},
                      SelectionKindCase{4, 2, 1, {"AlarmExit"}}, SelectionKindCase{5, 0, 2, {"WarningExit", "CautionExit"}},
                      SelectionKindCase{5, 3, 2, {"WarningExit"}}, SelectionKindCase{6, 0, 3, {"CautionExit"}},
                      SelectionKindCase{8, 0, 0, {"FailureExit"}}, SelectionKindCase{9, 1, 0, {"Reminders"}},
                      SelectionKindCase{7, 0, 0, kEveryone}, SelectionKindCase{42, 0, 0, kEveryone}));

// ---- alarm-state reminders: to the hour ----

struct ReminderCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    qint64 frequency;
    int bh, bm, eh, em;
    int h, m;
    bool selected;
};

class ReminderTest : public SelectionTest, public ::testing::WithParamInterface<ReminderCase> {};

// Minutes are ignored on both ends. A window of 08:50 to 09:10 selects at 08:45, because hour 8
// counts as a whole, and one ending at 09:10 still selects at 09:55.
TEST_P(ReminderTest, SelectsByFrequencyAndWholeHours) {
    const ReminderCase c = GetParam();
    store("r@x.com", [&](clsT_UserProfile& p) {
        p.iAlarmStatusFrequency = c.frequency;
        mondayWindow(p, c.bh, c.bm, c.eh, c.em);
    });
    setTime(kMonday, c.h, c.m, 0);
    EXPECT_EQ(clsT_UserProfile::FindAlarmStateEMails().size(), c.selected ? 1u : 0u);
}

// An end of 00:00 closes a reminder window for good, whereas the notification window from 00:00 to
// 00:00 is open all day. Hour 24 works as the end of the day in both.
INSTANTIATE_TEST_SUITE_P(
    Reminders, ReminderTest,
    ::testing::Values(ReminderCase{"HourOfTheBeginCounts", 15, 8, 50, 9, 10, 8, 45, true},
                      ReminderCase{"HourOfTheEndCounts", 15, 8, 0, 9, 10, 9, 55, true},
                      ReminderCase{"BeforeTheBeginHour", 15, 8, 0, 17, 0, 7, 59, false},
                      ReminderCase{"NoFrequency", 0, 0, 0, 23, 59, 12, 0, false},
                      ReminderCase{"NegativeFrequency", -5, 0, 0, 23, 59, 12, 0, false},
                      ReminderCase{"EndAtMidnightMeansNever", 15, 8, 0, 0, 0, 8, 30, false},
                      ReminderCase{"EndHour24", 15, 8, 0, 24, 0, 23, 30, true},
                      ReminderCase{"AcrossMidnight", 15, 22, 0, 6, 0, 23, 0, false}),
    [](const ::testing::TestParamInfo<ReminderCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(SelectionTest, RemindersFollowTodaysFlag) {
    store("r@x.com", [](clsT_UserProfile& p) {
        p.iAlarmStatusFrequency = 10;
        p.bMOnday = false;
    });
    setTime(kMonday, 12, 0, 0);
    EXPECT_TRUE(clsT_UserProfile::FindAlarmStateEMails().empty());
    // Six days after Monday is Sunday, whose flag is still on by default.
    setTime(kMonday.addDays(6), 12, 0, 0);
    EXPECT_EQ(clsT_UserProfile::FindAlarmStateEMails().size(), 1u);
}

} // namespace
