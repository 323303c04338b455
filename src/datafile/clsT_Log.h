#pragma once

#include "datafile/clsActiveRecord.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace gDataFile {

// The application log t_log: one row for each event of the running system.
class clsT_Log : public clsActiveRecord {
    PXR_ACTIVE_RECORD(clsT_Log, "gDataFile.clsT_Log", clsActiveRecord)
public:
    qint64 ilog_id = 0;
    QDateTime dtmLogDate;
    QString sLogMessage;
    QString sLocation;
    bool bIsTest = false;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Log>& f) {
        f.Add("i", "log_id", &clsT_Log::ilog_id)
            .Add("dtm", "LogDate", &clsT_Log::dtmLogDate)
            .Add("s", "LogMessage", &clsT_Log::sLogMessage)
            .Add("s", "Location", &clsT_Log::sLocation)
            .Add("b", "IsTest", &clsT_Log::bIsTest);
    }
    using PXR_ActiveRecord::Base::ReadRecord;

    // Creates the table, or brings an older one up to date: a missing isTest column is added
    // and every row it finds is marked as no test row; a missing location column is added
    // and left empty (NULL) on the old rows.
    static void CreateTable();
    // Appends a row stamped now, for `location` (the empty location when not given).
    static void Append(const QString& message, const QString& location = {});
    // Removes every row of every location; commits nothing of its own.
    static void ClearLog();
    static qint64 Count();
    // The newest time of the location's rows; 2000-01-01 00:00:00 when it has none.
    static QDateTime GetLastEntryDate(const QString& location);
    // Every row of every location, newest first (of two at the same second, the later one first).
    static std::vector<std::unique_ptr<clsT_Log>> List();

    static QString WriteXMLPacket(const QDateTime& since);
    // Appends every row of the packet under `location`, also rows stored before.
    static void ReadXMLPacket(const QString& packet, const QString& location);
};

} // namespace gDataFile
