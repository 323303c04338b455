#pragma once

#include "datafile/clsActiveRecord.h"
#include "records/ConstantSql.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace gDataFile {

// The mode transitions t_transition: one row for every change of the station mode, named
// by its localized text ("Alarm", "Caution Exit", ...). Rows are only ever appended.
class clsT_Transition : public clsActiveRecord {
    PXR_ACTIVE_RECORD(clsT_Transition, "gDataFile.clsT_Transition", clsActiveRecord)
public:
    qint64 itransition_id = 0;
    QDateTime dtmOccurred;
    QString sdescription;
    QString sLocation;
    bool bIsTest = false;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Transition>& f) {
        f.Add("i", "transition_id", &clsT_Transition::itransition_id)
            .Add("dtm", "Occurred", &clsT_Transition::dtmOccurred)
            .Add("s", "description", &clsT_Transition::sdescription)
            .Add("s", "Location", &clsT_Transition::sLocation)
            .Add("b", "IsTest", &clsT_Transition::bIsTest);
    }
    using PXR_ActiveRecord::Base::ReadRecord;

    // The descriptions of the changes the monitor records.
    enum class Change {
        AlarmEnter,
        WarningEnter,
        CautionEnter,
        FailureEnter,
        AllClearEnter,
        AlarmExit,
        WarningExit,
        CautionExit
    };
    static QString Description(Change change);

    static void CreateTable();
    // Appends a row stamped now and makes it durable before returning.
    static void AddTransition(const QString& description, bool isTest, const QString& location);
    static qint64 Count();
    // The row with exactly these values; inserted first when there is none.
    static std::unique_ptr<clsT_Transition> Find(const QString& location, const QDateTime& occurred,
                                                 bool isTest, const QString& description);
    // The location's rows from `start` to `end`, both included. The mode and the integer are
    // accepted for the callers' sake and change nothing.
    static std::vector<std::unique_ptr<clsT_Transition>> GetTimePeriod(const QString& location, qint64 mode,
                                                                       qint64 unused, const QDateTime& start,
                                                                       const QDateTime& end);
    static std::vector<std::unique_ptr<clsT_Transition>> List(const PXR_ActiveRecord::ConstantSql& where = {},
                                                              const QVariantList& values = {});

    static QString WriteXMLPacket(const QDateTime& since);
    // Adds the packet's transitions not yet stored, under `location`.
    static void ReadXMLPacket(const QString& packet, const QString& location);
};

} // namespace gDataFile
