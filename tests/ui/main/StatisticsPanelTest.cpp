/*
 * Tests the statistics panel by preparing flashes, time and host, then comparing the texts its
 * cells show. Flashes come in two separate ways: LogOnly feeds the counts, while LastFlashes
 * writes settings that the controllers restore and the age cells reflect. Tests move the fixture's
 * clock and call tmr_Action, UpdateCounts, SetHistorical and SetTimers themselves, so no result
 * hangs on a real ten-second tick. The lists from Counts, Ages, Timers and TimesInMode run
 * caution, warning, alarm, total. The last tests give the panel a null or bare host, a locked or
 * broken data file, and a surface to draw on.
 */
#include "StatisticsFixture.h"

#include "ui/main/ccBlinkerText.h"

#include "app/controls/PopupMenuPXR.h"
#include "app/controls/SimpleButton.h"
#include "app/controls/modGlobals_popup.h"
#include "core/UnhandledExceptions.h"
#include "prefs/Preferences.h"
#include "records/SQLiteDatabase.h"

#include <QDir>
#include <QFontMetrics>
#include <QTimer>

namespace {
using gDataFile::clsT_Settings;

// Fixed settings keys of the controllers' last flashes.
const QString kLastCaution = QStringLiteral("LastCautionFlash");
const QString kLastWarning = QStringLiteral("LastWarningFlash");
const QString kLastAlarm = QStringLiteral("LastAlarmFlash");

// Catches what the panel's entry points hand to the application's exception handling.
class CaughtExceptions {
public:
    // The handler keeps a pointer to this object, so the object must stay alive and in place while
    // the handler is set. A null exception is recorded as "?", so a failure without details still
    // adds an entry and the size of the list counts failures.
    CaughtExceptions() {
        UnhandledExceptions::setHandler([this](const std::exception* e) {
            messages << (e ? QString::fromUtf8(e->what()) : QStringLiteral("?"));
        });
    }
    // Sets an empty handler and does not bring back an earlier one: of two nested instances the
    // inner would switch off the outer.
    ~CaughtExceptions() { UnhandledExceptions::setHandler({}); }
    QStringList messages;
};
} // namespace

// Adds shortcuts for the panel's inputs. Flash times are absolute seconds: a flash two hours ago
// is N() - 7200, and 0 stands for a range without a flash, which its age cell shows as a dash.
class StatisticsPanelTest : public StatisticsFixture {
protected:
    // Stored last flashes, then controllers restored from them as the container builds them.
    void LastFlashes(double cautionAt, double warningAt, double alarmAt) {
        // The settings go first; written after BuildControllers they would miss the controllers it
        // has just restored.
        clsT_Settings::setDoubleValue(kLastCaution, main.Location(), cautionAt);
        clsT_Settings::setDoubleValue(kLastWarning, main.Location(), warningAt);
        clsT_Settings::setDoubleValue(kLastAlarm, main.Location(), alarmAt);
        BuildControllers();
    }
    double N() const { return Seconds(Now()); }
    // Goes through the popup as a user's choice would, so the panel's own change handling runs.
    void SelectPeriod(const QString& text) { modGlobals::SetFromText(panel->pmRange, text); }
    QList<bool> Blinking() const {
        return {panel->ccCautionBlinker->bIsBlinking(), panel->ccWarningBlinker->bIsBlinking(),
                panel->ccAlarmBlinker->bIsBlinking()};
    }
};

// --- Layout and opening -------------------------------------------------------------------

TEST_F(StatisticsPanelTest, OpensWithItsCellsTimerAndPopupAndOneRecount) {
    // Built by hand, because OpenPanel would already have passed the moment before opening that
    // the next checks look at.
    panel = std::make_unique<ccReport>();
    int early = 0;
    QObject::connect(panel.get(), &ccReport::CountsUpdated, panel.get(), [&] { ++early; });
    // Before it opens nothing has been counted, and filling the popup recounted nothing.
    EXPECT_EQ(early, 0);
    // The total starts as a dash while the three ranges start at 0. After the first recount it
    // reads "0" too, so this cell tells a panel that has not counted from one that found nothing.
    EXPECT_EQ(Counts(), (QStringList{"0", "0", "0", Dash()}));
    EXPECT_EQ(panel->oMain(), nullptr);

    OpenPanel();
    // One recount in all: setting the host and filling the popup must not each start a count of
    // their own.
    EXPECT_EQ(recounts, 1);
    EXPECT_EQ(panel->oMain(), &host);
    EXPECT_EQ(panel->ccCautionBlinker->oMain(), &host);
    EXPECT_EQ(panel->ccAlarmBlinker->oMain(), &host);
    EXPECT_EQ(panel->pmRange->currentText(), QStringLiteral("30 Minutes"));
    // The tag carries the period in minutes, apart from the text the user reads.
    EXPECT_EQ(modGlobals::GetTag(panel->pmRange).toLongLong(), 30);
    EXPECT_EQ(panel->pmRange->count(), 11);
    EXPECT_EQ(panel->tmr->interval(), 10000);
    EXPECT_TRUE(panel->tmr->isActive());
    EXPECT_FALSE(panel->tmr->isSingleShot());
    EXPECT_EQ(panel->size(), QSize(710, 205));
    EXPECT_EQ(panel->Labels().size(), 29);
    EXPECT_EQ(panel->ccCautionBlinker->iType(), 1);
    EXPECT_EQ(panel->ccWarningBlinker->iType(), 2);
    EXPECT_EQ(panel->ccAlarmBlinker->iType(), 3);
    EXPECT_EQ(panel->ccWarningBlinker->sDistanceLabel, QStringLiteral("10 mi"));
    EXPECT_EQ(Counts(), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(Ages(), (QStringList{Dash(), Dash(), Dash(), Dash()}));
    EXPECT_EQ(Timers(), (QStringList{Dash(), Dash(), Dash(), Dash()}));
    EXPECT_EQ(TimesInMode(), (QStringList{Dash(), Dash(), Dash(), Dash()}));
    EXPECT_FALSE(panel->stHistoricalSince->text().isEmpty());
    EXPECT_EQ(panel->cSimpleButton1->geometry(), QRect(531, 9, 165, 19));
}

TEST_F(StatisticsPanelTest, LabelsKeepTheirPlacesWhenLaidOutOrStretched) {
    OpenPanel();
    // Widening the panel from 710 to 1200 and recounting would move the labels if a layout managed
    // them or a new text resized them. Labels() and LabelPlaces() are parallel lists, compared
    // index by index.
    panel->resize(1200, 205);
    panel->SetBackgroundColor(Qt::red);
    panel->UpdateCounts();
    for (int i = 0; i < panel->Labels().size(); ++i)
        EXPECT_EQ(panel->Labels()[i]->geometry(), panel->LabelPlaces()[i]) << i;
    EXPECT_EQ(panel->stXMinFlashAll->geometry(), QRect(365, 165, 44, 20));
    EXPECT_FALSE(panel->autoFillBackground());
}

// Measured in the fonts the machine has (Debian's default sans serif is wider than the
// design's): a text that does not fit is cut off by its label.
TEST_F(StatisticsPanelTest, EveryTextFitsItsLabelInTheInstalledFonts) {
    OpenPanel();
    for (const FlowLabel* label : panel->Labels()) {
        if (label->text().isEmpty())
            continue;
        // A wrapping label has to be measured with the wrap flag, or its text would be taken as
        // one long line and seem too wide.
        const int wrap = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
        const QRect inside = label->contentsRect();
        // The rectangle returned is where the aligned text would lie, and it may reach beyond the
        // one passed in. Testing containment therefore catches text that is too wide as well as
        // text that is too high.
        const QRect text =
            QFontMetrics(label->font()).boundingRect(inside, int(label->alignment()) | wrap, label->text());
        EXPECT_TRUE(inside.contains(text))
            << label->text().toStdString() << ": text " << text.width() << "x" << text.height() << " in "
            << inside.width() << "x" << inside.height();
    }
}

TEST_F(StatisticsPanelTest, AnotherHostReachesTheRangeLabelsToo) {
    OpenPanel();
    Host other(*this);
    // One call on the panel has to reach all three range labels, since each answers oMain() for
    // itself.
    panel->setOMain(&other);
    EXPECT_EQ(panel->ccCautionBlinker->oMain(), &other);
    EXPECT_EQ(panel->ccWarningBlinker->oMain(), &other);
    EXPECT_EQ(panel->ccAlarmBlinker->oMain(), &other);
}

// --- Flash counts -------------------------------------------------------------------------

TEST_F(StatisticsPanelTest, CountsNestTheRangesOverTheChosenPeriod) {
    // One reading of the clock serves all rows, so their distances from each other are exact.
    const QDateTime n = Now();
    LogOnly(QStringLiteral("UC"), n.addSecs(-31 * 60));
    LogOnly(QStringLiteral("UW"), n.addSecs(-5 * 60));
    LogOnly(QStringLiteral("UA"), n.addSecs(-60));
    for (const char* other : {"UL", "UP", "UF", "UR", "UX"})
        LogOnly(QString::fromLatin1(other), n.addSecs(-120));
    OpenPanel();
    // The 30 minutes hold UW and UA but not the 31-minute-old UC, and the five other codes add
    // nothing, not even to the total. A nearer range also counts in the wider ones: caution 0+1+1
    // = 2, warning 1+1 = 2, alarm 1. The total is therefore 2 flashes, not the sum of the cells.
    EXPECT_EQ(Counts(), (QStringList{"2", "2", "1", "2"}));

    // Picking another period recounts at once.
    SelectPeriod(QStringLiteral("1 Hour"));
    // The hour takes in UC as well, which raises only the caution count and the total.
    EXPECT_EQ(Counts(), (QStringList{"3", "2", "1", "3"}));
    // UA is exactly 60 seconds old, on the edge of a one-minute window, and still counts.
    SelectPeriod(QStringLiteral("1 Minute"));
    EXPECT_EQ(Counts(), (QStringList{"1", "1", "1", "1"}));
}

TEST_F(StatisticsPanelTest, TheWindowIncludesItsFirstSecondAndNothingBefore) {
    struct Case {
        int secondsAgo;
        QString expected;
    };
    // With the default 30 minutes, a flash 1800 seconds old is in and one of 1801 is out; a flash
    // in the current second counts too.
    const Case cases[] = {{30 * 60, "1"}, {30 * 60 + 1, "0"}, {0, "1"}};
    for (const Case& c : cases) {
        // Leaves each case its own single row; opening the panel again then makes a fresh first
        // count.
        db().SQLExecute(QStringLiteral("DELETE FROM t_comm"));
        LogOnly(QStringLiteral("UC"), Now().addSecs(-c.secondsAgo));
        OpenPanel();
        EXPECT_EQ(panel->stXMinFlashCaution->text(), c.expected) << c.secondsAgo;
        EXPECT_EQ(panel->stXMinFlashAll->text(), c.expected) << c.secondsAgo;
    }
}

TEST_F(StatisticsPanelTest, TheTimerRecountsAndAPeriodChangedWhileDisabledDoesNot) {
    OpenPanel();
    LogOnly(QStringLiteral("UA"), Now());
    // A disabled popup changes its selection without a recount, so the flash logged after opening
    // stays unseen until the timer's action below.
    panel->pmRange->setEnabled(false);
    SelectPeriod(QStringLiteral("2 Hours"));
    EXPECT_EQ(recounts, 1);
    EXPECT_EQ(Counts(), (QStringList{"0", "0", "0", "0"}));
    panel->pmRange->setEnabled(true);
    panel->tmr_Action();
    EXPECT_EQ(recounts, 2);
    EXPECT_EQ(Counts(), (QStringList{"1", "1", "1", "1"}));
}

TEST_F(StatisticsPanelTest, AnewPanelStartsAtThirtyMinutesWhateverWasChosenBefore) {
    OpenPanel();
    SelectPeriod(QStringLiteral("24 Hours"));
    OpenPanel();
    EXPECT_EQ(panel->pmRange->currentText(), QStringLiteral("30 Minutes"));
}

TEST_F(StatisticsPanelTest, HistoryStartStaysTheStoredOne) {
    OpenPanel();
    const QString shown = panel->stHistoricalSince->text();
    // Three days are enough for a start taken from the current time to show a different date.
    clock.advance(3 * 86400);
    panel->UpdateCounts();
    EXPECT_EQ(panel->stHistoricalSince->text(), shown);
}

// --- Last-flash ages ----------------------------------------------------------------------

TEST_F(StatisticsPanelTest, AgesAreMeasuredFromTheClockPerRange) {
    LastFlashes(N() - 7200, 0, N() - 5);
    OpenPanel();
    // The date passed in concerns the history start; the ages must not be reckoned from it.
    panel->SetHistorical(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    // The last cell shows the most recent flash of any range, here the alarm's 5 seconds rather
    // than the caution's 7200.
    EXPECT_EQ(Ages(), (QStringList{"02h 00m", Dash(), "05s", "05s"}));

    // 5 + 55 = 60 seconds turns the alarm's age into "01m". The caution's 7255 seconds stay at
    // "02h 00m", because seconds are dropped from a minute upwards.
    clock.advance(55);
    panel->SetHistorical();
    EXPECT_EQ(Ages(), (QStringList{"02h 00m", Dash(), "01m", "01m"}));
}

TEST_F(StatisticsPanelTest, AgeTextsFollowTheFormatTable) {
    struct Case {
        double age;
        QString text;
    };
    // Below a minute the text has seconds, from there on minutes, then hours and days, with the
    // remainder dropped: 754 = 12 * 60 + 34 gives "12m". Down to -60 a negative age is shown as it
    // is; -61 is the first to become an error.
    const Case cases[] = {{0, "00s"},
                          {7, "07s"},
                          {59, "59s"},
                          {60, "01m"},
                          {754, "12m"},
                          {3600, "01h 00m"},
                          {3900, "01h 05m"},
                          {86400, "01d 00h 00m"},
                          {10 * 86400, "10d 00h 00m"},
                          {-30, "-30s"},
                          {-60, "-60s"},
                          {-61, "*error*"}};
    OpenPanel();
    for (const Case& c : cases) {
        // A negative age is a clock that was set back after the flash.
        LastFlashes(N() - c.age, 0, 0);
        // Reads the controllers that LastFlashes has just rebuilt, without reopening the panel.
        // Caution is the only range with a flash, so the overall cell must show the same text.
        panel->SetHistorical();
        EXPECT_EQ(panel->stLastCautionFlash->text(), c.text) << c.age;
        EXPECT_EQ(panel->stLastAlarmAll->text(), c.text) << c.age;
    }
}

TEST_F(StatisticsPanelTest, WithoutAnyFlashEveryAgeIsADash) {
    OpenPanel();
    panel->SetHistorical();
    EXPECT_EQ(Ages(), (QStringList{Dash(), Dash(), Dash(), Dash()}));
}

// --- Time in mode and mode-change timers ---------------------------------------------------

TEST_F(StatisticsPanelTest, TimerCellsShowTimeLeftAnErrorOrADash) {
    OpenPanel();
    panel->SetTimers(754.3, 0, -999);
    // 754.3 seconds are 12 minutes 34 seconds, the fraction dropped. Unlike ages, time left keeps
    // its seconds at every size.
    EXPECT_EQ(Timers(), (QStringList{"12m 34s", Dash(), "*error*", Dash()}));
    // The caution timer alone sets the flag, even with the alarm value being an error.
    EXPECT_TRUE(panel->bInAlarm);
    EXPECT_EQ(panel->stTotalTimeInMode->text(), Dash());

    struct Case {
        double left;
        QString text;
        bool running;
    };
    // Only a value above zero counts as running. 90061 = 86400 + 3600 + 60 + 1 puts a one in each
    // unit; zero and -5 give the dash, and -999 the error text.
    const Case cases[] = {{45, "45s", true},           {60, "01m 00s", true},
                          {3725, "01h 02m 05s", true}, {90061, "01d 01h 01m 01s", true},
                          {0, Dash(), false},          {-5, Dash(), false},
                          {-999, "*error*", false}};
    for (const Case& c : cases) {
        panel->SetTimers(0, 0, c.left);
        EXPECT_EQ(panel->stModeChangeTmrAlarm->text(), c.text) << c.left;
        EXPECT_EQ(panel->bInAlarm, c.running) << c.left;
    }
}

TEST_F(StatisticsPanelTest, TimeInModeComesFromTheControllersAndIsKeptAsFigures) {
    Configure(2);
    OpenPanel();
    // An alarm-range flash starts all three modes: Alarm for 2 minutes, Warning one minute
    // and Caution two minutes longer.
    Message(QStringLiteral("UA"), Now());
    clock.advance(65);
    panel->SetTimers(caution->TimeLeftInAlarm(), warning->TimeLeftInAlarm(), alarm->TimeLeftInAlarm());
    // The modes run 240, 180 and 120 seconds; less the 65 that have passed, 175, 115 and 55
    // remain.
    EXPECT_EQ(Timers(), (QStringList{"02m 55s", "01m 55s", "55s", Dash()}));
    EXPECT_EQ(TimesInMode(), (QStringList{"01m", "01m", "01m", Dash()}));
    QString c, w, a;
    panel->GetTimeInModeToday(c, w, a);
    // The figures are whole seconds as text, where the cells above have rounded the same 65 down
    // to "01m".
    EXPECT_EQ(QStringList({c, w, a}), QStringList({"65", "65", "65"}));
}

TEST_F(StatisticsPanelTest, NoTimeInModeShowsADashAndTheFigureZero) {
    OpenPanel();
    panel->SetTimers(0, 0, 0);
    EXPECT_EQ(TimesInMode(), (QStringList{Dash(), Dash(), Dash(), Dash()}));
    // Starting from "x" shows that the call overwrites what the caller's string held.
    QString c = QStringLiteral("x"), w, a;
    panel->GetTimeInModeToday(c, w, a);
    EXPECT_EQ(QStringList({c, w, a}), QStringList({"0", "0", "0"}));
}

TEST_F(StatisticsPanelTest, NoLabelBlinksWhileNoModeRuns) {
    // Recent flashes and a named preference are both in place, so only the lack of a running mode
    // can keep the labels still.
    LastFlashes(N() - 1, N() - 1, N());
    Preferences::setIntegerValue(QStringLiteral("LastFlash"), 3);
    OpenPanel();
    panel->SetTimers(0, 0, 0);
    EXPECT_EQ(Blinking(), (QList<bool>{false, false, false}));
    panel->SetTimers(-999, -999, -999);
    EXPECT_EQ(Blinking(), (QList<bool>{false, false, false}));
}

TEST_F(StatisticsPanelTest, TheLabelOfTheLatestFlashBlinksWhileAModeRuns) {
    struct Case {
        const char* name;
        double caution, warning, alarm; // seconds before now
        int preference;                 // -1: missing
        QList<bool> blinking;           // caution, warning, alarm
    };
    // The nearest time wins and the preference is ignored, as in "caution latest", which names 3
    // and still blinks caution. The preference decides only when all three times are equal, with 1
    // for caution and 3 for alarm; missing or odd, it leaves every label still. When caution and
    // warning alone tie, warning blinks.
    const Case cases[] = {
        {"equal, preference missing", 10, 10, 10, -1, {false, false, false}},
        {"equal, caution named", 10, 10, 10, 1, {true, false, false}},
        {"equal, alarm named", 10, 10, 10, 3, {false, false, true}},
        {"equal, odd preference", 10, 10, 10, 7, {false, false, false}},
        {"caution latest", 5, 100, 200, 3, {true, false, false}},
        {"warning latest", 50, 5, 200, 3, {false, true, false}},
        {"warning ties caution", 5, 5, 200, 3, {false, true, false}},
    };
    for (const Case& c : cases) {
        LastFlashes(N() - c.caution, N() - c.warning, N() - c.alarm);
        // Clears the previous case's preference; without this the missing one would not be missing
        // on a reordered table.
        Preferences::Reset();
        if (c.preference >= 0)
            Preferences::setIntegerValue(QStringLiteral("LastFlash"), c.preference);
        OpenPanel();
        // Only the caution mode runs, yet the alarm label may be the one to blink: the running
        // mode allows blinking, the last flash picks the label.
        panel->SetTimers(100, 0, 0);
        EXPECT_EQ(Blinking(), c.blinking) << c.name;
        // Calls that change nothing leave the cycle running as it was.
        panel->ccCautionBlinker->tmrBlink_Action();
        // Taken after one step of the cycle, so a restart by the next SetTimers call would show as
        // a changed phase.
        const bool phase = panel->ccCautionBlinker->bBlinkBit();
        panel->SetTimers(99, 0, 0);
        EXPECT_EQ(panel->ccCautionBlinker->bBlinkBit(), phase) << c.name;
        panel->SetTimers(0, 0, 0);
        EXPECT_EQ(Blinking(), (QList<bool>{false, false, false})) << c.name;
    }
}

TEST_F(StatisticsPanelTest, SetTimersShowsTheResetButtonAndBringsTheUnitIntoLine) {
    OpenPanel();
    panel->cSimpleButton1->setVisible(false);
    // Changed behind the panel's back, after it opened; SetTimers has to pick the new unit up by
    // itself.
    main.settings->bKilometers = true;
    panel->SetTimers(0, 0, 0);
    // isHidden() asks about the button's own state, whereas isVisible() would also be false while
    // the panel around it is not on screen.
    EXPECT_FALSE(panel->cSimpleButton1->isHidden());
    EXPECT_EQ(panel->ccCautionBlinker->sDistanceLabel, QStringLiteral("32 km"));
    EXPECT_EQ(panel->ccWarningBlinker->sDistanceLabel, QStringLiteral("16 km"));
    EXPECT_EQ(panel->ccAlarmBlinker->sDistanceLabel, QStringLiteral("8 km"));
}

// --- Bad input ------------------------------------------------------------------------------

// A host before its start-up: no settings object, no controllers.
class EmptyHost : public itrMain {
public:
    // Only these two are overridden; the controllers come from itrMain's own defaults.
    QString Location() const override { return {}; }
    cSystemSettings* GetSysSettings() const override { return nullptr; }
};

TEST_F(StatisticsPanelTest, APanelWithoutHostOrControllersChangesNoCellAndNeverThrows) {
    // A recount would turn this row into counts of 1, so the zeros below prove that none took
    // place.
    LogOnly(QStringLiteral("UA"), Now());
    EmptyHost empty;
    for (itrMain* h : {static_cast<itrMain*>(nullptr), static_cast<itrMain*>(&empty)}) {
        // Made anew in each pass, so that a failure is charged to the host that caused it.
        CaughtExceptions caught;
        OpenPanel(h);
        EXPECT_EQ(recounts, 0);
        panel->tmr_Action();
        modGlobals::SetFromText(panel->pmRange, QStringLiteral("1 Hour"));
        panel->UpdateCounts();
        panel->SetHistorical();
        panel->SetTimers(0, 0, 0);
        panel->HandleReset();
        EXPECT_EQ(Counts(), (QStringList{"0", "0", "0", Dash()}));
        EXPECT_EQ(Ages(), (QStringList{Dash(), Dash(), Dash(), Dash()}));
        EXPECT_EQ(TimesInMode(), (QStringList{Dash(), Dash(), Dash(), Dash()}));
        EXPECT_TRUE(panel->stHistoricalSince->text().isEmpty());
        EXPECT_TRUE(caught.messages.isEmpty());
        // HandleReset must neither ask its question nor, as the row count shows, delete the logged
        // flash.
        EXPECT_TRUE(dialogs.asked.isEmpty());
        EXPECT_EQ(rowCount(QStringLiteral("t_comm")), 1);
        recounts = 0;
    }
}

TEST_F(StatisticsPanelTest, ALockedDataFileStillCountsAndABrokenOneReachesTheErrorHandling) {
    OpenPanel();
    LogOnly(QStringLiteral("UW"), Now());
    {
        // Another program holds the write lock: counting only reads and goes on.
        auto other = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadWrite);
        // IMMEDIATE takes the write lock at once; a plain BEGIN would hold nothing until its first
        // write.
        other->SQLExecute(QStringLiteral("BEGIN IMMEDIATE"));
        panel->tmr_Action();
        EXPECT_EQ(Counts(), (QStringList{"1", "1", "0", "1"}));
        // Frees the write lock, which the ALTER TABLE below needs.
        other->SQLExecute(QStringLiteral("ROLLBACK"));
    }
    // A table that is gone: the timer's recount fails, the cells keep their texts, and the
    // failure goes to the application's handling instead of across the event loop.
    CaughtExceptions caught;
    db().SQLExecute(QStringLiteral("ALTER TABLE t_comm RENAME TO t_comm_gone"));
    panel->tmr_Action();
    EXPECT_EQ(Counts(), (QStringList{"1", "1", "0", "1"}));
    ASSERT_EQ(caught.messages.size(), 1);
    // Called directly, the same recount throws to its caller; it is tmr_Action that catches and
    // passes the failure on.
    EXPECT_THROW(panel->UpdateCounts(), std::exception);
}

// The panel as a user sees it, on the white the container gives it, saved for review.
TEST_F(StatisticsPanelTest, ThePanelDrawsAtItsDesignSize) {
    LastFlashes(N() - 7200, 0, N() - 5);
    Preferences::setIntegerValue(QStringLiteral("LastFlash"), 3);
    LogOnly(QStringLiteral("UA"), Now());
    // This local widget hides the fixture's host of the same name for the rest of the test.
    QWidget host;
    host.setStyleSheet(QStringLiteral("background: white"));
    // The panel's 710 by 205 plus 10 pixels on each side, matching the move to (10, 10).
    host.resize(730, 225);
    OpenPanel();
    panel->setParent(&host);
    panel->move(10, 10);
    panel->SetHistorical();
    panel->SetTimers(754.3, 0, 0);
    const QImage picture = host.grab().toImage();
    QDir().mkpath(QStringLiteral("statistics-panel-pictures"));
    picture.save(QStringLiteral("statistics-panel-pictures/statistics-panel.png"));
    EXPECT_EQ(panel->grab().size(), QSize(710, 205));
    EXPECT_EQ(panel->stXMinFlashAlarm->text(), QStringLiteral("1"));
    // A parent widget deletes its children, but the panel belongs to the fixture's smart pointer.
    // Without this it would be deleted twice, so nothing above may leave the test early once the
    // parent is set.
    panel->setParent(nullptr);
}
