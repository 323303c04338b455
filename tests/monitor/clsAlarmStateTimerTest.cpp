/*
 * Checks the reminders sent while an Alarm lasts, from a single timer up to a set of timers led by
 * the alarm controller. A timer counts minutes through MinuteAdd() and asks the mailer for a
 * message each time its period is full; the set creates one timer per usable recipient when Alarm
 * begins and drops them when it ends. A recording mailer takes the place of the mail queue and
 * notes the fake time of each request, so the tests can compare exact minutes.
 */
#include "MonitorFixture.h"

#include "monitor/IAlarmStateMailer.h"
#include "monitor/clsAlarmStateTimer.h"
#include "monitor/clsAlarmStateTimers.h"

#include "core/UnhandledExceptions.h"

#include <stdexcept>
#include <vector>

namespace {

struct Request {
    QString email;
    qint64 mode;
    qint64 otherMode;
    QDateTime at;
};

class RecordingMailer : public IAlarmStateMailer {
public:
    // The failure strikes once and before anything is recorded: the flag clears itself, so the
    // next request goes through and the list holds only requests that succeeded.
    void AddAlarmStateMessage(const QString& email, qint64 mode, qint64 otherMode) override {
        if (failNext) {
            failNext = false;
            throw std::runtime_error("queue unavailable");
        }
        requests.push_back({email, mode, otherMode, Clock::currentDateTime()});
    }
    std::vector<Request> requests;
    bool failNext = false;
};

std::unique_ptr<gDataFile::clsT_UserProfile> Recipient(const char* email, qint64 frequency) {
    auto r = std::make_unique<gDataFile::clsT_UserProfile>();
    r->sEmail = QString::fromLatin1(email);
    r->iAlarmStatusFrequency = frequency;
    return r;
}

struct TickCase {
    qint64 frequency;
    int ticks;
    int requests;
    bool running;
};

class AlarmStateTickTest : public ::testing::TestWithParam<TickCase> {
protected:
    RecordingMailer mailer;
};

// A request comes on each full period, and the count then starts over: with a period of 15, 44
// ticks give 2 requests and the 45th gives the third. The callback's 1 is expected in both mode
// fields.
TEST_P(AlarmStateTickTest, AsksForAReminderEachTimeThePeriodIsFull) {
    const TickCase& c = GetParam();
    clsAlarmStateTimer timer(QStringLiteral("a@x.com"), c.frequency, mailer, [] { return qint64{1}; });
    EXPECT_EQ(timer.IsRunning(), c.running);
    for (int i = 0; i < c.ticks; ++i)
        timer.MinuteAdd();
    ASSERT_EQ(static_cast<int>(mailer.requests.size()), c.requests);
    for (const Request& r : mailer.requests) {
        EXPECT_EQ(r.email, QStringLiteral("a@x.com"));
        EXPECT_EQ(r.mode, 1);
        EXPECT_EQ(r.otherMode, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AlarmStateTickTest,
                         ::testing::Values(TickCase{1, 1, 1, true}, TickCase{1, 5, 5, true},
                                           TickCase{15, 14, 0, true}, TickCase{15, 15, 1, true},
                                           TickCase{15, 44, 2, true}, TickCase{15, 45, 3, true},
                                           // Below one minute it would ask on every tick: never started.
                                           TickCase{0, 10, 0, false}, TickCase{-5, 10, 0, false}));

TEST(AlarmStateTimerTest, AfterStopNothingMoreIsAskedFor) {
    RecordingMailer mailer;
    // The mode callback can be empty because no request is ever made: one of two minutes is
    // counted, then the timer is stopped.
    clsAlarmStateTimer timer(QStringLiteral("a@x.com"), 2, mailer, {});
    timer.MinuteAdd();
    timer.StopTimer();
    EXPECT_FALSE(timer.IsRunning());
    for (int i = 0; i < 10; ++i)
        timer.MinuteAdd();
    EXPECT_TRUE(mailer.requests.empty());
}

TEST(AlarmStateTimerTest, AFailedRequestReachesTheHandlerAndTheNextComesOnePeriodLater) {
    RecordingMailer mailer;
    std::vector<std::string> handled;
    UnhandledExceptions::setHandler([&](const std::exception* e) { handled.push_back(e ? e->what() : "?"); });
    clsAlarmStateTimer timer(QStringLiteral("a@x.com"), 3, mailer, [] { return qint64{1}; });
    // The third tick fills the period and fails. The exception goes to the handler instead of the
    // caller, and the count restarts regardless: ticks 4 and 5 ask for nothing, tick 6 does.
    mailer.failNext = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_NO_THROW(timer.MinuteAdd());
    EXPECT_EQ(handled, std::vector<std::string>{"queue unavailable"});
    EXPECT_TRUE(timer.IsRunning());
    timer.MinuteAdd();
    timer.MinuteAdd();
    EXPECT_TRUE(mailer.requests.empty());
    timer.MinuteAdd();
    EXPECT_EQ(mailer.requests.size(), 1u);
    // The handler refers to a local vector, so it must be removed before the test returns.
    UnhandledExceptions::setHandler({});
}

TEST(AlarmStateTimersTest, OneTimerPerRecipientAndOnlyOncePerPeriod) {
    RecordingMailer mailer;
    clsAlarmStateTimers timers(mailer, [] { return qint64{1}; });
    int lookups = 0;
    auto source = [&] {
        ++lookups;
        gDataFile::UserProfiles list;
        list.push_back(Recipient("a@x.com", 2));
        list.push_back(Recipient("A@X.com", 5)); // the same address again
        list.push_back(Recipient("b@y.com", 0)); // no reminders
        list.push_back(Recipient("", 3));
        list.push_back(Recipient("c@z.com", 3));
        return list;
    };
    // The recipients are looked up only when following begins, so the second call leaves the
    // lookup count at 1. Of the five entries, the repeated address, the frequency of 0 and the
    // empty address get no timer, which leaves two.
    timers.Follow(true, source);
    timers.Follow(true, source);
    EXPECT_EQ(lookups, 1);
    ASSERT_EQ(timers.Count(), 2);
    EXPECT_EQ(timers.At(0)->Email(), QStringLiteral("a@x.com"));
    EXPECT_EQ(timers.At(1)->Email(), QStringLiteral("c@z.com"));
    // Starting again from the same list adds nothing, since both addresses already have a timer.
    EXPECT_EQ(timers.Start(source()), 0);

    timers.Follow(false, source);
    EXPECT_EQ(timers.Count(), 0);

    // Entering Alarm again starts every count at 0.
    timers.Follow(true, source);
    ASSERT_EQ(timers.Count(), 2);
    EXPECT_EQ(timers.At(0)->CurrentMinute(), 0);
}

// Reminders while the alarm controller drives the timers, minute by minute on the fake
// clock, the container's way: mode decision first, then the minute ticks.
class AlarmStateWithModesTest : public MonitorFixture {
protected:
    void SetUp() override {
        MonitorFixture::SetUp();
        Configure(40);
        BuildControllers();
        timers = std::make_unique<clsAlarmStateTimers>(mailer, [] { return qint64{1}; });
    }
    void TearDown() override {
        timers.reset();
        MonitorFixture::TearDown();
    }
    // Timers exist exactly while the controller reports time left in Alarm.
    void Decide() {
        timers->Follow(alarm->TimeLeftInAlarm() > 0, [] {
            gDataFile::UserProfiles list;
            list.push_back(Recipient("a@x.com", 15));
            return list;
        });
    }
    // The decision has to come before the ticks: in the minute in which Alarm ends the timers are
    // then already gone and cannot ask once more.
    void RunMinutes(int minutes) {
        for (int i = 0; i < minutes; ++i) {
            clock.advance(60);
            Decide();
            for (int t = 0; t < timers->Count(); ++t)
                timers->At(t)->MinuteAdd();
        }
    }
    std::vector<QDateTime> Times() const {
        std::vector<QDateTime> out;
        for (const auto& r : mailer.requests)
            out.push_back(r.at);
        return out;
    }
    RecordingMailer mailer;
    std::unique_ptr<clsAlarmStateTimers> timers;
};

TEST_F(AlarmStateWithModesTest, RemindersStopWhenTheAlarmRunsOut) {
    clock.set(Today(9, 0));
    FlashNow(QStringLiteral("UA"));
    Decide();
    RunMinutes(90);
    // With 40 configured the Alarm that began at 9:00 is over before 9:45, so the third reminder
    // never falls due.
    EXPECT_EQ(Times(), (std::vector<QDateTime>{Today(9, 15), Today(9, 30)}));
    EXPECT_EQ(timers->Count(), 0);
}

TEST_F(AlarmStateWithModesTest, RemindersStopWhenTheHistoryIsReset) {
    clock.set(Today(9, 0));
    FlashNow(QStringLiteral("UA"));
    Decide();
    RunMinutes(20);
    // Without the reset a second reminder would follow at 9:30; the next decision finds no time
    // left and drops the timer.
    alarm->Reset();
    RunMinutes(60);
    EXPECT_EQ(Times(), (std::vector<QDateTime>{Today(9, 15)}));
}

TEST_F(AlarmStateWithModesTest, RemindersStopWhenTheControllersAreRebuiltIdle) {
    clock.set(Today(9, 0));
    FlashNow(QStringLiteral("UA"));
    Decide();
    RunMinutes(20);
    // A settings refresh with the period's end already gone (the clock was moved on).
    clock.set(Today(11, 0));
    BuildControllers();
    RunMinutes(30);
    EXPECT_EQ(Times(), (std::vector<QDateTime>{Today(9, 15)}));
    EXPECT_EQ(timers->Count(), 0);
}

} // namespace
