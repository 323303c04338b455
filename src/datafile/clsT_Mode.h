#pragma once

#include "datafile/clsActiveRecord.h"
#include "records/ConstantSql.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace gDataFile {

// The mode periods t_mode: one row per period the station spent in Alarm (1), Warning (2)
// or Caution (3). A period is open (no stop, duration 0) until its controller closes it.
//
// The time-in-mode sums add, for each closed period, only the part of it inside the asked
// window, so report slices never count a period twice nor miss one that spans them.
class clsT_Mode : public clsActiveRecord {
    PXR_ACTIVE_RECORD(clsT_Mode, "gDataFile.clsT_Mode", clsActiveRecord)
public:
    qint64 imode_id = 0;
    QDateTime dtmstart;
    QDateTime dtmstop;
    qint64 iMode = 0;
    double dDuration = 0;
    QString sLocation;
    bool bIsTest = false;
    // Set by a controller on the period it found still running at start-up; never stored.
    bool bRestarted = false;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Mode>& f) {
        f.Add("i", "mode_id", &clsT_Mode::imode_id)
            .Add("dtm", "start", &clsT_Mode::dtmstart)
            .Add("dtm", "stop", &clsT_Mode::dtmstop)
            .Add("i", "Mode", &clsT_Mode::iMode)
            .Add("d", "Duration", &clsT_Mode::dDuration)
            .Add("s", "Location", &clsT_Mode::sLocation)
            .Add("b", "IsTest", &clsT_Mode::bIsTest);
    }
    using PXR_ActiveRecord::Base::ReadRecord;

    // Stop minus start in seconds, 0 without either; not saved.
    virtual void CalcDuration();
    // An open period: seconds from its start to now, nothing stored. A closed one: stop minus
    // start, saving the row when its stored duration differed. 0 without a start.
    virtual double GetDuration();

    static void CreateTable();
    static qint64 Count();
    static std::vector<std::unique_ptr<clsT_Mode>> List(const PXR_ActiveRecord::ConstantSql& where = {},
                                                        const QVariantList& values = {});
    // The latest stop of the location's rows; 2000-01-01 00:00:00 when none is closed.
    static QDateTime GetLastEntryDate(const QString& location);
    // The period with exactly these values, or a new unsaved record carrying them.
    static std::unique_ptr<clsT_Mode> Find(const QString& location, const QDateTime& start, qint64 mode,
                                           bool isTest);
    // The row with that id at that location, or null.
    static std::unique_ptr<clsT_Mode> Find(const QString& location, qint64 id);
    // Seconds in the mode today: the closed periods' parts from local midnight to now.
    static double GetLast24Hours(const QString& location, qint64 mode);
    // The start of the day that GetLast24Hours counts from; a running period is clipped there
    // as the stored ones are.
    static QDateTime StartOfToday();
    // Seconds of the closed periods of the mode inside [from, to], of every location.
    static double GetTimePeriod(qint64 mode, const QDateTime& from, const QDateTime& to);
    // Notes every period whose start or stop no window takes in for a value that is no date
    // text (see PXR_ActiveRecord::NoteForeignDates), to be said at the next telling; a reader
    // of many windows calls it once.
    static void NoteForeignDates();
    // The same for one location.
    static double GetTimePeriod(const QString& location, qint64 mode, const QDateTime& from,
                                const QDateTime& to);

    static QString WriteXMLPacket(const QDateTime& since);
    // Merges the packet's periods into the stored ones of `location`.
    static void ReadXMLPacket(const QString& packet, const QString& location);
};

} // namespace gDataFile
