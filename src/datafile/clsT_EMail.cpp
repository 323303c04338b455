#include "datafile/clsT_EMail.h"

#include "datafile/DataFileSchema.h"
#include "datafile/clsT_Comm_shared.h"
#include "platform/Clock.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/SqlDateText.h"
#include "strings/mStrings.h"

#include <algorithm>
#include <cmath>

namespace gDataFile {

void clsT_EMail::CreateTable() {
    Schema::CreateEMail(*History::Connection());
}

std::unique_ptr<clsT_EMail> clsT_EMail::GetNextMessage() {
    return GetNextMessage({});
}

namespace {
// The queue's SQL only narrows the rows down; which of them are unsent, waiting or taken is the
// record's reading of each (IsUnsent, IsWaiting, IsTaken), so that no row another program wrote
// is read one way here and another way there. A value stored as a number compares as the record
// reads it; any other (NULL, a text, a blob) is taken in, and read, as are reals the record
// cannot read as a count, so that the record layer says them. Texts and blobs sort after every
// number. Every branch searches the queue's index.
const QString kUnsentRows =
    QStringLiteral("SELECT * FROM t_email WHERE wassent = 0 OR wassent IS NULL OR wassent >= ''");
const QString kWaitingRows = QStringLiteral(
    "SELECT * FROM t_email WHERE (wassent = 0 AND count < 1) OR (wassent = 0 AND count IS NULL) OR "
    "(wassent = 0 AND count >= 9223372036854775808.0) OR wassent IS NULL OR wassent >= '' "
    "ORDER BY generated, email_id");

std::vector<std::unique_ptr<clsT_EMail>> ReadableRecords(RecordSet& rs) {
    return History::Records<clsT_EMail>(rs);
}

// The rows of the set that `wanted` takes; the others are dropped as they are read.
std::vector<std::unique_ptr<clsT_EMail>> ReadableRecords(RecordSet& rs,
                                                         const std::function<bool(const clsT_EMail&)>& wanted) {
    std::vector<std::unique_ptr<clsT_EMail>> rows = ReadableRecords(rs);
    std::erase_if(rows, [&wanted](const std::unique_ptr<clsT_EMail>& row) { return !wanted(*row); });
    return rows;
}
} // namespace

bool clsT_EMail::IsUnsent() const {
    return !bWasSent;
}

bool clsT_EMail::IsWaiting() const {
    return IsUnsent() && iCount < kTaken;
}

bool clsT_EMail::IsTaken() const {
    return IsUnsent() && iCount == kTaken;
}

void clsT_EMail::ReadRecord(const RecordSet& recordSet) {
    clsActiveRecord::ReadRecord(recordSet);
    // Read as a number, a text or a blob would be 0: a meeting long ago, which would give the
    // row up at once. None, as the column's own NULL.
    const int column = recordSet.FieldIndex(QStringLiteral("firstmet"));
    if (column == 0)
        return;
    const RecordSet::Kind storage = recordSet.ColumnKind(column);
    if (storage == RecordSet::Kind::Text || storage == RecordSet::Kind::Blob)
        dFirstMet = PXR_ActiveRecord::kNoValueDouble;
}

std::unique_ptr<clsT_EMail> clsT_EMail::GetNextMessage(const std::function<bool(const clsT_EMail&)>& wanted) {
    auto db = History::Connection();
    // Stepped one row at a time: the walk usually ends at the first.
    RecordSet rs = History::Select(*db, kWaitingRows);
    std::unique_ptr<clsT_EMail> found;
    for (; !rs.AfterLastRow() && !found; rs.MoveNext()) {
        auto record = std::make_unique<clsT_EMail>();
        if (record->ReadReadable(rs) && record->IsWaiting() && (!wanted || wanted(*record)))
            found = std::move(record);
    }
    PXR_ActiveRecord::UnreadableRows::Tell();
    return found;
}

std::vector<std::unique_ptr<clsT_EMail>> clsT_EMail::Waiting() {
    auto db = History::Connection();
    RecordSet rs = History::Select(*db, kWaitingRows);
    return ReadableRecords(rs, &clsT_EMail::IsWaiting);
}

bool clsT_EMail::HasFirstMeeting() const {
    // Read from the data file: anything but a number of seconds is none.
    return std::isfinite(dFirstMet) && dFirstMet != PXR_ActiveRecord::kNoValueDouble;
}

bool clsT_EMail::MustBeMetAt(const QDateTime& now) const {
    if (HasFirstMeeting())
        return dFirstMet > TotalSeconds::fromDateTime(now);
    return !dtmGenerated.isValid() || dtmGenerated > now;
}

bool clsT_EMail::IsOlderThan(const QDateTime& cutoff) const {
    if (HasFirstMeeting())
        return dFirstMet < TotalSeconds::fromDateTime(cutoff);
    // The texts, so that the comparison is exact to the second, as the stored dates are.
    return dtmGenerated.isValid() && SqlDateText::DateTimeText(dtmGenerated) < SqlDateText::DateTimeText(cutoff);
}

void clsT_EMail::CheckForExpiredMessages(const QDateTime& cutoff) {
    const QString cutoffText = History::DateText(cutoff, "Date object");
    auto db = History::Connection();
    // Read as the engine reads them rather than compared as stored: a stored '' or number
    // sorts before any date text, a date with a blank before it or a "T" in it elsewhere.
    std::vector<std::unique_ptr<clsT_EMail>> unsent;
    {
        RecordSet rs = History::Select(*db, kUnsentRows);
        unsent = ReadableRecords(rs, &clsT_EMail::IsUnsent);
    }
    const QString note = mStrings::kOldEmailMessage() + cutoffText;
    const auto adapter = PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&clsActiveRecord::StaticType());
    PXR_ActiveRecord::TransactionGuard all(*checked(adapter.get(), "database adapter"));
    for (const auto& row : unsent) {
        if (!row->IsOlderThan(cutoff))
            continue;
        // Only these two columns: the rest of the row stays as it is stored.
        History::Execute(*db, QStringLiteral("UPDATE t_email SET count = ?, servermessage = ? WHERE email_id = ?"),
                         {kGivenUp, note, row->iemail_id});
    }
    all.Commit();
}

QList<qint64> clsT_EMail::QueueInterruptedAgain() {
    auto db = History::Connection();
    std::vector<std::unique_ptr<clsT_EMail>> interrupted;
    {
        RecordSet rs = History::Select(*db, kUnsentRows);
        interrupted = ReadableRecords(rs, [](const clsT_EMail& row) {
            return row.IsTaken() && row.iServerCode == 0 && row.sServermessage.isEmpty();
        });
    }
    std::sort(interrupted.begin(), interrupted.end(),
              [](const auto& a, const auto& b) { return a->iemail_id < b->iemail_id; });
    QList<qint64> ids;
    const auto adapter = PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&clsActiveRecord::StaticType());
    PXR_ActiveRecord::TransactionGuard all(*checked(adapter.get(), "database adapter"));
    for (const auto& row : interrupted) {
        // Only the count: the rest of the row stays as it is stored.
        History::Execute(*db, QStringLiteral("UPDATE t_email SET count = ? WHERE email_id = ?"),
                         {kWaiting, row->iemail_id});
        ids.append(row->iemail_id);
    }
    all.Commit();
    return ids;
}

std::unique_ptr<clsT_EMail> clsT_EMail::Find(qint64 id) {
    auto db = History::Connection();
    RecordSet rs = History::Select(*db, QStringLiteral("SELECT * FROM t_email WHERE email_id = ?"), {id});
    return History::FirstRecord<clsT_EMail>(rs);
}

qint64 clsT_EMail::Count() {
    auto db = History::Connection();
    return History::Scalar(*db, QStringLiteral("SELECT COUNT(*)  FROM t_email"));
}

} // namespace gDataFile
