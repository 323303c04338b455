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

#include <vector>

// Rows whose addresses the server asked to try again later wait on their own schedule, so that
// an address that keeps saying so (a full mailbox, a greylister that never lets go) holds
// nobody else's notifications. One person's notifications still keep their order: a later row
// to an address that waits goes to its other addresses, and that address's share waits behind.

QStringList clsMail::addressesOf(const QString& recipients) {
    QStringList addresses;
    for (const QString& part : recipients.split(u',')) {
        const QString address = part.trimmed().toLower();
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

void clsMail::keepWait(qint64 id, qint64 order, const QDateTime& generated, const QString& recipients,
                       int delayTicks, bool ownCopyDone) {
    // A row in its own place, with nothing to wait for and its own copy still due, is a row
    // like any other.
    if (delayTicks == 0 && !ownCopyDone && order == id)
        return;
    mRowWaits[id] = {SqlDateText::DateTimeText(generated),
                     order,
                     addressesOf(recipients),
                     delayTicks,
                     delayTicks,
                     ownCopyDone};
}

qint64 clsMail::orderOf(qint64 id, const RowWait& wait) {
    return wait.order != 0 ? wait.order : id;
}

qint64 clsMail::placeOf(qint64 id) const {
    const auto wait = mRowWaits.find(id);
    return wait != mRowWaits.end() ? orderOf(id, wait->second) : id;
}

clsMail::RowWait clsMail::takeWait(qint64 id) {
    const auto found = mRowWaits.find(id);
    if (found == mRowWaits.end())
        return {};
    RowWait wait = std::move(found->second);
    mRowWaits.erase(found);
    return wait;
}

void clsMail::countDownWaits() {
    for (auto& [id, wait] : mRowWaits) {
        if (wait.ticksLeft > 0)
            --wait.ticksLeft;
    }
}

bool clsMail::isTryAgain(qint64 id) const {
    const auto wait = mRowWaits.find(id);
    return wait != mRowWaits.end() && wait->second.delayTicks > 0;
}

bool clsMail::goesAfterFirstTries(qint64 id) const {
    const auto wait = mRowWaits.find(id);
    return wait != mRowWaits.end() && (wait->second.delayTicks > 0 || wait->second.heldShare);
}

QStringList clsMail::heldBackAddresses(const gDataFile::clsT_EMail& row) const {
    const QString generated = SqlDateText::DateTimeText(row.dtmGenerated);
    const qint64 order = placeOf(row.iemail_id);
    QStringList held;
    for (const QString& address : addressesOf(row.sRecipient)) {
        for (const auto& [id, wait] : mRowWaits) {
            const qint64 waitOrder = orderOf(id, wait);
            const bool earlier = wait.generated < generated ||
                                 (wait.generated == generated &&
                                  (waitOrder < order || (waitOrder == order && id < row.iemail_id)));
            if (id != row.iemail_id && earlier && wait.addresses.contains(address)) {
                held.append(address);
                break;
            }
        }
    }
    return held;
}

bool clsMail::isReady(const gDataFile::clsT_EMail& row) const {
    const auto wait = mRowWaits.find(row.iemail_id);
    if (wait != mRowWaits.end() && wait->second.ticksLeft > 0)
        return false;
    // A row with no address at all goes, to be recorded as such.
    const qsizetype addresses = addressesOf(row.sRecipient).size();
    return addresses == 0 || heldBackAddresses(row).size() < addresses;
}

void clsMail::moveHeldBackAddresses(gDataFile::clsT_EMail& row) {
    const QStringList held = heldBackAddresses(row);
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
    row.sRecipient = kept.join(u',');
    // Both or neither: an address in both rows would get the message twice, in neither never.
    const auto adapter =
        PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&PXR_ActiveRecord::Base::StaticType());
    PXR_ActiveRecord::TransactionGuard both(*checked(adapter.get(), "database adapter"));
    later.Save();
    row.Save();
    both.Commit();
    if (const auto own = mRowWaits.find(row.iemail_id); own != mRowWaits.end())
        own->second.addresses = addressesOf(row.sRecipient);
    // The station's own address gets this message with the row that goes now; the share keeps
    // the row's place.
    keepWait(later.iemail_id, placeOf(row.iemail_id), later.dtmGenerated, later.sRecipient, 0, true);
    mRowWaits[later.iemail_id].heldShare = true;
    log(RecipientsHeldBackMessage().arg(later.sRecipient, QString::number(later.iemail_id),
                                        QString::number(row.iemail_id)));
}

void clsMail::giveUpOldRow(gDataFile::clsT_EMail& row, const QString& cutoffText) {
    takeWait(row.iemail_id);
    row.iCount = gDataFile::clsT_EMail::kGivenUp;
    recordNotSent(row, mStrings::kOldEmailMessage() + cutoffText);
}

void clsMail::giveUpOldRows() {
    const QString cutoffText = SqlDateText::DateTimeText(
        modGlobals::MinutesBefore(Clock::currentDateTime(), host().ModeChangeTimerMinutes()));

    // Rows tried while the server answered, whose addresses it asked to try again later until
    // they grew old, as the rows found at start-up are. A wait whose row left the queue by
    // other hands would hold its addresses for ever, and goes.
    std::vector<std::pair<qint64, bool>> waits;
    for (const auto& [id, wait] : mRowWaits)
        waits.emplace_back(id,
                           wait.delayTicks > 0 && !wait.generated.isEmpty() && wait.generated < cutoffText);
    for (const auto& [id, old] : waits) {
        const std::unique_ptr<gDataFile::clsT_EMail> row = gDataFile::clsT_EMail::Find(id);
        if (!row || row->bWasSent || row->iCount != gDataFile::clsT_EMail::kWaiting)
            takeWait(id);
        else if (old)
            giveUpOldRow(*row, cutoffText);
    }

    // A row waits for the server from its queueing or from the outage's start, whichever came
    // later: rows queued before it waited for other rows, not for the server. So no row is
    // given up for an outage younger than the mode-change time, and past that every old row is.
    if (mRetryDelayTicks == 0 || !mUnreachableSince.isValid())
        return;
    if (SqlDateText::DateTimeText(mUnreachableSince) >= cutoffText)
        return;
    const auto heldByTheServer = [&](const gDataFile::clsT_EMail& row) {
        return row.dtmGenerated.isValid() && SqlDateText::DateTimeText(row.dtmGenerated) < cutoffText;
    };
    while (std::unique_ptr<gDataFile::clsT_EMail> row = readNextMessage(heldByTheServer))
        giveUpOldRow(*row, cutoffText);
}
