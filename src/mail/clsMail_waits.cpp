#include "mail/clsMail.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_time.h"
#include "datafile/clsT_EMail.h"
#include "mail/IMailHost.h"
#include "platform/Clock.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/SqlDateText.h"
#include "strings/mStrings.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>

// A message the server put off waits on its own schedule, so that an address that keeps saying
// "later" (a full mailbox, a greylister, the station's own mailbox) holds nobody else's
// notifications. One person's notifications still keep their order: a later row to an address
// that waits goes to its other addresses, and that address's share waits behind.
//
// All of it is kept in the rows themselves, so that a restart, however the program ended,
// goes on where the last run stood.

QStringList clsMail::addressesOf(const QString& recipients) {
    QStringList addresses;
    for (const QString& part : recipients.split(u',')) {
        // Lower case, as the server does not tell letter case apart.
        const QString address = part.trimmed().toLower();
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

qint64 clsMail::placeOf(const gDataFile::clsT_EMail& row) {
    return row.iQueuePlace != 0 ? row.iQueuePlace : row.iemail_id;
}

bool clsMail::holdsItsAddresses(const gDataFile::clsT_EMail& row) {
    return row.iRetryWait > 0 || row.iQueuePlace != 0 || row.bOwnCopyDone;
}

bool clsMail::goesAfterFirstTries(const gDataFile::clsT_EMail& row) {
    return row.iRetryWait > 0 || row.iQueuePlace != 0;
}

qint64 clsMail::nextWait(qint64 lastWaitSeconds) {
    constexpr qint64 kTick = kTimerPeriodMs / 1000;
    // Read from the data file: held within what a wait can be before it is doubled.
    const qint64 lastTicks = std::clamp<qint64>(lastWaitSeconds, 0, kRetryTickLimit * kTick) / kTick;
    return nextDelay(static_cast<int>(lastTicks)) * kTick;
}

void clsMail::startWait(gDataFile::clsT_EMail& row, qint64 lastWaitSeconds) const {
    const QDateTime started = mSendStartedAt.isValid() ? mSendStartedAt : Clock::instance().now();
    row.iRetryWait = nextWait(lastWaitSeconds);
    row.dRetryAt = TotalSeconds::fromDateTime(started) + static_cast<double>(row.iRetryWait);
}

bool clsMail::waitIsOver(const gDataFile::clsT_EMail& row, double now) {
    if (row.iRetryWait <= 0)
        return true;
    // Half a tick early still counts: the timer's ticks are not exact, and an attempt that
    // started on a tick must come due on the tick its wait names, not on the one after.
    constexpr double kHalfTick = kTimerPeriodMs / 2000.0;
    const double left = row.dRetryAt - now;
    // Written so that a time that is no number, read from the file, ends the wait too.
    return !(left > kHalfTick && left <= static_cast<double>(row.iRetryWait));
}

void clsMail::noteFirstMeeting(Rows& rows) {
    const QDateTime nowDate = Clock::currentDateTime();
    const double now = TotalSeconds::fromDateTime(nowDate);
    const auto unmet = [&](const std::unique_ptr<gDataFile::clsT_EMail>& row) {
        return row->MustBeMetAt(nowDate);
    };
    if (std::none_of(rows.cbegin(), rows.cend(), unmet))
        return;
    // One write for them all.
    const auto adapter =
        PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&PXR_ActiveRecord::Base::StaticType());
    PXR_ActiveRecord::TransactionGuard all(*checked(adapter.get(), "database adapter"));
    for (auto& row : rows) {
        if (!unmet(row))
            continue;
        row->dFirstMet = now;
        row->Save();
    }
    all.Commit();
}

clsMail::Rows clsMail::queueInOrder() {
    Rows queue = gDataFile::clsT_EMail::Waiting();
    noteFirstMeeting(queue);
    std::vector<std::tuple<QString, qint64, qint64, std::unique_ptr<gDataFile::clsT_EMail>>> keyed;
    keyed.reserve(queue.size());
    for (auto& row : queue) {
        const QString generated = SqlDateText::DateTimeText(row->dtmGenerated);
        const qint64 place = placeOf(*row);
        const qint64 id = row->iemail_id;
        keyed.emplace_back(generated, place, id, std::move(row));
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
               std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
    });
    queue.clear();
    for (auto& entry : keyed)
        queue.push_back(std::move(std::get<3>(entry)));
    return queue;
}

std::vector<QStringList> clsMail::heldBackAddresses(const Rows& queue) {
    std::vector<QStringList> held;
    held.reserve(queue.size());
    // The addresses of earlier rows that hold theirs, as the queue is walked in its order.
    QSet<QString> holding;
    for (const auto& row : queue) {
        const QStringList addresses = addressesOf(row->sRecipient);
        QStringList behind;
        for (const QString& address : addresses) {
            if (holding.contains(address))
                behind.append(address);
        }
        held.push_back(behind);
        if (holdsItsAddresses(*row)) {
            for (const QString& address : addresses)
                holding.insert(address);
        }
    }
    return held;
}

void clsMail::markWaitingBehind(Rows& queue, const std::vector<QStringList>& held) {
    for (size_t i = 0; i < queue.size(); ++i) {
        gDataFile::clsT_EMail& row = *queue[i];
        if (row.iQueuePlace != 0 || held[i].isEmpty() || held[i].size() < addressesOf(row.sRecipient).size())
            continue;
        // Its own place, so its order stays; kept in the row, so a restart keeps it too.
        row.iQueuePlace = row.iemail_id;
        row.Save();
    }
}

void clsMail::moveHeldBackAddresses(gDataFile::clsT_EMail& row, const QStringList& held) {
    if (held.isEmpty())
        return;
    QStringList moved;
    QStringList kept;
    for (const QString& part : row.sRecipient.split(u',')) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            (held.contains(address.toLower()) ? moved : kept).append(address);
    }
    gDataFile::clsT_EMail later = copyFor(row, moved.join(u','));
    // It keeps the row's place; the station's own address gets this message with the row that
    // goes now.
    later.iQueuePlace = placeOf(row);
    later.bOwnCopyDone = true;
    row.sRecipient = kept.join(u',');
    // Both or neither: an address in both rows would get the message twice, in neither never.
    const auto adapter =
        PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&PXR_ActiveRecord::Base::StaticType());
    PXR_ActiveRecord::TransactionGuard both(*checked(adapter.get(), "database adapter"));
    later.Save();
    row.Save();
    both.Commit();
    log(RecipientsHeldBackMessage().arg(later.sRecipient, QString::number(later.iemail_id),
                                        QString::number(row.iemail_id)));
}

void clsMail::giveUpOldRow(gDataFile::clsT_EMail& row, const QString& cutoffText) {
    row.iCount = gDataFile::clsT_EMail::kGivenUp;
    recordNotSent(row, mStrings::kOldEmailMessage() + cutoffText);
}

void clsMail::giveUpOldRows(Rows& queue) {
    const QDateTime now = Clock::currentDateTime();
    const QDateTime cutoff = modGlobals::MinutesBefore(now, host().ModeChangeTimerMinutes());
    const QString cutoffText = SqlDateText::DateTimeText(cutoff);
    // Every row whose date cannot tell its age was met by now (noteFirstMeeting): none
    // escapes this rule. The start-up check ages rows by the same reading.
    const auto old = [&](const gDataFile::clsT_EMail& row) {
        return row.IsOlderThan(cutoff);
    };
    // An outage that began ahead of the clock (the clock was set back since) counts from now:
    // it would otherwise stay young for as long as the clock went back.
    if (mUnreachableSince.isValid() && mUnreachableSince > now)
        mUnreachableSince = now;
    // A row waits for the server from its queueing or from the outage's start, whichever came
    // later: rows queued before it waited for other rows, not for the server. So no row is
    // given up for an outage younger than the mode-change time, and past that every old row is.
    const bool oldOutage = mRetryDelayTicks > 0 && mUnreachableSince.isValid() &&
                           SqlDateText::DateTimeText(mUnreachableSince) < cutoffText;
    // Otherwise only rows the server put off while it answered, and rows whose every address
    // waits behind an earlier row to it, once they grew old, as the rows found at start-up are:
    // waiting behind one's own earlier message never keeps a row from growing old. A row that
    // was never offered and waits for nobody, or waited only behind another person's row, has
    // not had its turn. Walked in the queue's order, behind the rows kept: a row freed by an
    // earlier one given up now gets its turn, old as it may be.
    Rows kept;
    kept.reserve(queue.size());
    QSet<QString> holding;
    for (auto& row : queue) {
        const QStringList addresses = addressesOf(row->sRecipient);
        const bool heldBack = !addresses.isEmpty() && std::all_of(addresses.cbegin(), addresses.cend(),
                                                                  [&holding](const QString& address) {
                                                                      return holding.contains(address);
                                                                  });
        if (old(*row) && (row->iRetryWait > 0 || oldOutage || heldBack)) {
            giveUpOldRow(*row, cutoffText);
            continue;
        }
        if (holdsItsAddresses(*row)) {
            for (const QString& address : addresses)
                holding.insert(address);
        }
        kept.push_back(std::move(row));
    }
    queue = std::move(kept);
}
