/*
 * Adds rows to the application log and empties, counts and reads it. Append fills a record and
 * leaves the writing to the record layer's Save; clearing, counting and reading run their SQL
 * through the History helpers, which raise on failure. The table must exist first, which is
 * CreateTable's part.
 */
#include "datafile/clsT_Log.h"

#include "datafile/DataFileSchema.h"
#include "datafile/clsT_Comm_shared.h"
#include "platform/Clock.h"

namespace gDataFile {
void clsT_Log::CreateTable() {
    Schema::CreateLog(*History::Connection());
}

void clsT_Log::Append(const QString& message, const QString& location) {
    clsT_Log record;
    record.dtmLogDate = Clock::currentDateTime();
    record.sLogMessage = message;
    record.sLocation = location;
    record.bIsTest = false;
    record.Save();
}

void clsT_Log::ClearLog() {
    auto db = History::Connection();
    History::Execute(*db, QStringLiteral("DELETE FROM t_log"));
}

qint64 clsT_Log::Count() {
    auto db = History::Connection();
    return History::Scalar(*db, QStringLiteral("SELECT COUNT(*)  FROM t_log"));
}

// Max over no rows still yields one row, holding NULL, which FirstDate turns into NoEntryDate.
QDateTime clsT_Log::GetLastEntryDate(const QString& location) {
    auto db = History::Connection();
    RecordSet rs =
        History::Select(*db, QStringLiteral("SELECT Max(logdate) FROM t_log WHERE location = ?"), {location});
    return History::FirstDate(rs);
}

std::vector<std::unique_ptr<clsT_Log>> clsT_Log::List() {
    auto db = History::Connection();
    RecordSet rs =
        History::Select(*db, QStringLiteral("SELECT * FROM t_log ORDER BY logdate DESC, log_id DESC"));
    return History::Records<clsT_Log>(rs);
}

} // namespace gDataFile
