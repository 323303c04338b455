#pragma once

#include "datafile/clsActiveRecord.h"
#include "records/ConstantSql.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace gDataFile {

// The sensor message log t_comm: one row per sensor message the station applied, and the
// flash counts the mode controllers, the e-mail texts, the statistics and the reports ask.
//
// A count's range is a system mode and the ranges nest: 3 (Caution) counts "UC", "UW" and
// "UA", 2 (Warning) "UW" and "UA", 1 (Alarm) "UA"; any other range counts nothing. Windows
// include both ends, to the second. Test rows count like live ones. The data-mode argument
// of the counts is accepted for the callers' sake and changes nothing.
class clsT_Comm : public clsActiveRecord {
    PXR_ACTIVE_RECORD(clsT_Comm, "gDataFile.clsT_Comm", clsActiveRecord)
public:
    qint64 icomm_id = 0;
    QDateTime dtmOccurred;
    QString sLocation;
    QString smsg;
    bool bIsTest = false;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Comm>& f) {
        f.Add("i", "comm_id", &clsT_Comm::icomm_id)
            .Add("dtm", "Occurred", &clsT_Comm::dtmOccurred)
            .Add("s", "Location", &clsT_Comm::sLocation)
            .Add("s", "msg", &clsT_Comm::smsg)
            .Add("b", "IsTest", &clsT_Comm::bIsTest);
    }
    using PXR_ActiveRecord::Base::ReadRecord;

    static void CreateTable();
    // Stores one message; committed at once unless a record-layer transaction is open.
    static void AddComm(const QString& location, const QString& code, const QDateTime& time, bool isTest);
    static qint64 Count();
    // Flashes of the range from `start` to `end`, both included.
    // Notes every message whose time of receipt no window takes in for a value that is no date
    // text (see PXR_ActiveRecord::NoteForeignDates), to be said at the next telling; a reader
    // of many windows calls it once.
    static void NoteForeignDates();
    static qint64 CountForPeriod(qint64 range, const QDateTime& start, const QDateTime& end, qint64 dataMode,
                                 const QString& location);
    // Flashes of the range from `minutes` before `time` up to `time`, both included; a negative
    // number of minutes gives an empty window.
    static qint64 CountLastXMinutes(const QString& location, qint64 range, qint64 minutes,
                                    const QDateTime& time, qint64 dataMode);
    // CountLastXMinutes over the widest range.
    static qint64 TotalCountForPeriod(const QString& location, qint64 minutes, const QDateTime& time,
                                      qint64 dataMode);
    // The row with exactly these values, or null.
    static std::unique_ptr<clsT_Comm> Find(const QString& location, const QDateTime& time, bool isTest,
                                           const QString& code);
    // The newest time of the location's rows; 2000-01-01 00:00:00 when it has none.
    static QDateTime GetLastEntryDate(const QString& location);
    // Every row, oldest first.
    static std::vector<std::unique_ptr<clsT_Comm>> List();
    // The rows the condition selects (its "?" take `values` in order), in no fixed order; an
    // empty condition selects all.
    static std::vector<std::unique_ptr<clsT_Comm>> List(const PXR_ActiveRecord::ConstantSql& where,
                                                        const QVariantList& values = {});

    // Every row of the empty location as an XML packet; `since` is not used.
    static QString WriteXMLPacket(const QDateTime& since);
    // Adds the packet's rows not yet stored, under `location`.
    static void ReadXMLPacket(const QString& packet, const QString& location);
};

} // namespace gDataFile
