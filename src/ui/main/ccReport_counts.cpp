// The "Flashes Within" column: the period popup, the recount and the history start.
#include "ui/main/ccReport.h"

#include "app/controls/EventGuard.h"
#include "app/controls/FlowLabel.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "datafile/clsT_Comm.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "platform/Clock.h"
#include "strings/mStrings.h"

#include <QLocale>

namespace {
// The range numbers passed to CountLastXMinutes, where the alarm range has the lowest.
constexpr qint64 kCaution = 3;
constexpr qint64 kWarning = 2;
constexpr qint64 kAlarm = 1;

struct PeriodRow {
    QString (*text)(const QString&);
    qint64 minutes;
};

// The popup lists the rows in this order. The minutes become each row's tag, which UpdateCounts
// reads back as the period, so the 1-hour row counts over 60 minutes.
const PeriodRow kPeriods[] = {
    {mStrings::k1Minute, 1},    {mStrings::k2Minutes, 2},   {mStrings::k5Minutes, 5},
    {mStrings::k15Minutes, 15}, {mStrings::k30Minutes, 30}, {mStrings::k1Hour, 60},
    {mStrings::k2Hours, 120},   {mStrings::k5Hours, 300},   {mStrings::k10Hours, 600},
    {mStrings::k12Hours, 720},  {mStrings::k24Hours, 1440},
};
} // namespace

void ccReport::pmRange_Open() {
    // Disabled while it fills, so the selection below raises no recount.
    pmRange->setEnabled(false);
    for (const PeriodRow& row : kPeriods)
        modGlobals::AddRowAndTag(pmRange, row.text({}), row.minutes);
    // The start row is found by its text, so it must be one of the texts in kPeriods.
    modGlobals::SetFromText(pmRange, mStrings::k30Minutes());
    pmRange->setEnabled(true);
}

void ccReport::pmRange_Change() {
    EventGuard::run([this] {
        if (pmRange->isEnabled())
            UpdateCounts();
    });
}

// The period ends at the current time, so the figures need a recount even when nobody touches the
// popup.
void ccReport::tmr_Action() {
    EventGuard::run([this] { UpdateCounts(); });
}

// Reached from the panel's opening, the timer and the popup. Without a host or its settings it
// returns before touching a cell, and CountsUpdated is not raised.
void ccReport::UpdateCounts() {
    if (!moMain || !moMain->GetSysSettings())
        return;
    // Every count ends at the same moment, so the four figures agree with each other.
    const QDateTime moment = Clock::currentDateTime();
    const qint64 minutes = modGlobals::GetTag(pmRange).toLongLong();

    auto count = [&](qint64 range) {
        return gDataFile::clsT_Comm::CountLastXMinutes(moMain->Location(), range, minutes, moment,
                                                       moMain->GetSysSettings()->GetDataMode());
    };
    // All three are read before the first cell is written, so an exception from one of them leaves
    // these cells with their earlier, matching figures.
    const qint64 caution = count(kCaution);
    const qint64 warning = count(kWarning);
    const qint64 alarm = count(kAlarm);
    stXMinFlashCaution->setText(QString::number(caution));
    stXMinFlashWarning->setText(QString::number(warning));
    stXMinFlashAlarm->setText(QString::number(alarm));

    // The total is a query of its own over the same period and moment, not the sum of the three
    // counts above.
    const qint64 all = gDataFile::clsT_Comm::TotalCountForPeriod(moMain->Location(), minutes, moment,
                                                                 moMain->GetSysSettings()->GetDataMode());
    stXMinFlashAll->setText(QString::number(all));

    // The host may have replaced its settings object during the counts; ask again.
    if (const cSystemSettings* settings = moMain->GetSysSettings()) {
        // An invalid start time stays invalid through the conversion, and the label is then
        // emptied.
        const QDateTime start = settings->dtmAppStart.toLocalTime();
        const QLocale locale;
        stHistoricalSince->setText(start.isValid() ? locale.toString(start.date(), QLocale::ShortFormat) +
                                                         QLatin1Char(' ') +
                                                         locale.toString(start.time(), QLocale::ShortFormat)
                                                   : QString());
    }
    ApplyLayouts();
    // Raised last, so that a listener finds the cells and the layout already up to date.
    emit CountsUpdated();
}
