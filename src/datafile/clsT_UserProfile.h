#pragma once

#include "datafile/clsActiveRecord.h"
#include "records/ConstantSql.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

class QJsonObject;
class sbCSVIn;
class sbCSVOut;

namespace gDataFile {

class clsT_UserProfile;
using UserProfiles = std::vector<std::unique_ptr<clsT_UserProfile>>;

// One notification recipient: an address, the events it hears of, its weekly schedule (a flag
// and a time window per weekday), the minutes between alarm-state reminders and three delivery
// options. One row of t_userprofiles.
class clsT_UserProfile : public clsActiveRecord {
    PXR_ACTIVE_RECORD(clsT_UserProfile, "gDataFile.clsT_UserProfile", gDataFile::clsActiveRecord)
public:
    // A new recipient: every event and weekday on, 00:00 to 23:59 every day, no reminders,
    // the options off, no address.
    clsT_UserProfile();

    qint64 iUserProfile_ID = 0;
    QString sEmail;
    bool bUseShortVersion = false;
    bool bUseHTML = false;
    bool bTestEmail = false;
    bool bAlarmEnter = true;
    bool bAlarmExit = true;
    bool bWarningEnter = true;
    bool bWarningExit = true;
    bool bCautionEnter = true;
    bool bCautionExit = true;
    bool bFailureEnter = true;
    bool bFailureExit = true;
    qint64 iAlarmStatusFrequency = 0;
    bool bSunday = true;
    bool bMOnday = true; // capital O: the column is "Monday"
    bool bTuesday = true;
    bool bWednesday = true;
    bool bThursday = true;
    bool bFriday = true;
    bool bSaturday = true;
    qint64 iSundayBegin = 0, iSundayBeginMinutes = 0, iSundayEnd = 23, iSundayEndMinutes = 59;
    qint64 iMondayBegin = 0, iMondayBeginMinutes = 0, iMondayEnd = 23, iMondayEndMinutes = 59;
    qint64 iTuesdayBegin = 0, iTuesdayBeginMinutes = 0, iTuesdayEnd = 23, iTuesdayEndMinutes = 59;
    qint64 iWednesdayBegin = 0, iWednesdayBeginMinutes = 0, iWednesdayEnd = 23, iWednesdayEndMinutes = 59;
    qint64 iThursdayBegin = 0, iThursdayBeginMinutes = 0, iThursdayEnd = 23, iThursdayEndMinutes = 59;
    qint64 iFridayBegin = 0, iFridayBeginMinutes = 0, iFridayEnd = 23, iFridayEndMinutes = 59;
    qint64 iSaturdayBegin = 0, iSaturdayBeginMinutes = 0, iSaturdayEnd = 23, iSaturdayEndMinutes = 59;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_UserProfile>& f);

    // ---- the table ----

    // The recipients that meet the condition (its values bound to its "?" placeholders; no
    // condition: all), ascending address in byte order.
    static UserProfiles List(const PXR_ActiveRecord::ConstantSql& where = {},
                             const QVariantList& values = {});
    // The one recipient stored with exactly this address; none when there is none or several.
    static std::unique_ptr<clsT_UserProfile> FindByEMail(const QString& address);
    // True when some recipient hears of an event (or gets reminders) on some weekday.
    static bool HaveAValidUseSetup();
    // Deletes every recipient row; takes part in the transaction open on the connection.
    static void RemoveAll();
    // Creates t_userprofiles when the data file lacks it.
    static void CreateTable();

    // ---- selection for notifications, by the installed clock ----

    // The recipients of one mode-change notification: today's flag set, the present minute
    // inside today's window, and the event flags the kind and modes call for. `kind` is the
    // e-mail engine's kind number (0-6, 8, 9); `mode` and `otherMode` as the engine passes them.
    static UserProfiles FindEMails(qint64 kind, qint64 mode, qint64 otherMode);
    // The recipients of alarm-state reminders: a frequency above 0, today's flag set and the
    // present hour within today's window, to the hour.
    static UserProfiles FindAlarmStateEMails();

    // ---- the move of the old per-event address lists out of the preferences ----

    // The recipient of this address (letter case ignored) in the migration's working set, or a
    // new one subscribed to nothing, added to the set. Nothing is saved.
    static clsT_UserProfile* GetImportEMail(const QString& address);
    // The migration's working set.
    static const UserProfiles& aroUserProfiles();
    // Runs once per set of preferences: see clsT_UserProfile_migration.cpp.
    static void ImportUserPreferences();

    // ---- schedule copy (the clipboard's "QfProfile" text) ----

    // The JSON text of the 30 schedule members: event flags, frequency, weekday flags, hours.
    QString CopyProfile() const;
    // Assigns the 30 members in order; a missing member raises KeyNotFoundException with the
    // members before it already assigned. Invalid JSON raises UnsupportedFormatException and
    // a text that is not an object TypeMismatchException, before anything changes.
    void ApplyProfile(const QString& text);

    // ---- CSV ----

    static void ExportCSVHeaders(sbCSVOut& writer);
    void ExportToCSV(sbCSVOut& writer) const;
    // Replaces the header map with the reader's header names (letter case ignored, the later
    // of two equal names wins).
    static void ImportCSVHeader(const sbCSVIn& reader);
    // Sets the 34 file values from data row `row`. Raises KeyNotFoundException for a column
    // the header lacks, NilObjectException before the first ImportCSVHeader.
    void ImportFromCSV(const sbCSVIn& reader, qint64 row);
    // The header map of the last ImportCSVHeader (keys in small letters); null before the first.
    static const QHash<QString, qint64>* dictHeaders();

    // ---- JSON ----

    // Sets the 33 members (address, two options, the schedule) on the object.
    void Export(QJsonObject& json) const;
    // Assigns the 33 members; a missing one gives the empty text, false or 0.
    void Import(const QJsonObject& json);

protected:
    void ValidateEvent(PXR_ActiveRecord::ValidationErrors* errors) override;

private:
    // A new recipient filled from the record set's current row; null for a row that cannot be
    // read, which is said at the next UnreadableRows::Tell.
    static std::unique_ptr<clsT_UserProfile> FromRow(const RecordSet& rs);
};

} // namespace gDataFile
