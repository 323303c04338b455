#include "datafile/clsT_EMail.h"

#include "datafile/DataFileSchema.h"
#include "datafile/clsT_Comm_shared.h"
#include "platform/Clock.h"
#include "strings/mStrings.h"

namespace gDataFile {

void clsT_EMail::CreateTable() {
    Schema::CreateEMail(*History::Connection());
}

std::unique_ptr<clsT_EMail> clsT_EMail::GetNextMessage() {
    return GetNextMessage({});
}

namespace {
const QString kWaitingRows =
    QStringLiteral("SELECT * FROM t_email WHERE wassent = 0 AND count < 1 ORDER BY generated, email_id");
} // namespace

std::unique_ptr<clsT_EMail> clsT_EMail::GetNextMessage(const std::function<bool(const clsT_EMail&)>& wanted) {
    auto db = History::Connection();
    // Stepped one row at a time: the walk usually ends at the first.
    RecordSet rs = History::Select(*db, kWaitingRows);
    for (; !rs.AfterLastRow(); rs.MoveNext()) {
        auto record = std::make_unique<clsT_EMail>();
        record->ReadRecord(rs);
        if (!wanted || wanted(*record))
            return record;
    }
    return nullptr;
}

std::vector<std::unique_ptr<clsT_EMail>> clsT_EMail::Waiting() {
    auto db = History::Connection();
    RecordSet rs = History::Select(*db, kWaitingRows);
    return History::Records<clsT_EMail>(rs);
}

void clsT_EMail::CheckForExpiredMessages(const QDateTime& cutoff) {
    const QString cutoffText = History::DateText(cutoff, "Date object");
    auto db = History::Connection();
    // One statement: a failure leaves no row half given up, and none goes unnoticed.
    History::Execute(
        *db,
        QStringLiteral("UPDATE t_email SET count = ?, servermessage = ? "
                       "WHERE wassent = 0 AND ((firstmet IS NULL AND generated < ?) OR firstmet < ?)"),
        {kGivenUp, mStrings::kOldEmailMessage() + cutoffText, cutoffText,
         TotalSeconds::fromDateTime(cutoff)});
}

QList<qint64> clsT_EMail::QueueInterruptedAgain() {
    static const QString kInterrupted =
        QStringLiteral("wassent = 0 AND count = %1 AND COALESCE(servercode, 0) = 0 AND "
                       "COALESCE(servermessage, '') = ''")
            .arg(kTaken);
    auto db = History::Connection();
    QList<qint64> ids;
    RecordSet rs = History::Select(*db, QStringLiteral("SELECT email_id FROM t_email WHERE ") + kInterrupted +
                                            QStringLiteral(" ORDER BY email_id"));
    while (!rs.AfterLastRow()) {
        ids.append(rs.Value(1).toLongLong());
        rs.MoveNext();
    }
    History::Execute(*db, QStringLiteral("UPDATE t_email SET count = ? WHERE ") + kInterrupted, {kWaiting});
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
