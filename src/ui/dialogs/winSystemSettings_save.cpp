/*
 * Stores the choices of the window when the user presses OK. Save copies the current field values,
 * then lets LogAndStoreChanges write a log row for each changed value, assign the fields and save
 * them, all in one transaction. If that fails, the copy goes back into the shared settings object,
 * the cause is logged and shown, and the window stays open. If it succeeds, the preferences are
 * saved, the settings are read again, the main object is refreshed and the window closes. A field
 * newly assigned in LogAndStoreChanges must also be added to EditedFields, or a failed save would
 * leave it changed in memory.
 */
#include "ui/dialogs/winSystemSettings.h"

#include "ui/dialogs/winSystemSettings_texts.h"

#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "core/RuntimeException.h"
#include "core/modGlobals_dialogs.h"
#include "app/shell/App.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "datafile/gDataFile.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "strings/SupportAddress.h"
#include "strings/mStrings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSystemSettingsDialog, "fulgara.ui.systemsettings")

namespace Text = winSystemSettingsText;

namespace {

// Every field that OK assigns, so that a save the data file refused can put them back.
struct EditedFields {
    QString sLocationName;
    qint64 iDataMode = 0;
    qint64 iModeChangeTimer = 0;
    qint64 iAlarmModeThreshold = 0;
    qint64 iAlarmRangeSetting = 0;
    qint64 iAutoSize = 0;
    qint64 iSystemFailureAlert = 0;
    qint64 iAlarmModeActive = 0;
    qint64 iAlarmModeCleared = 0;
    qint64 iWarningModeActive = 0;
    qint64 iWarningModeCleared = 0;
    qint64 iCautionModeActive = 0;
    qint64 iCautionModeCleared = 0;
    bool bPlayLightningAlert = false;
    bool bKilometers = false;
    qint64 iDataAutoRepeat = 0;

    // The values are matched to the members by position alone. Their order must be the order of
    // the declarations above; two swapped qint64 fields would still compile and end up in each
    // other's place.
    static EditedFields of(const cSystemSettings& s) {
        return {s.sLocationName,       s.iDataMode,           s.iModeChangeTimer,    s.iAlarmModeThreshold,
                s.iAlarmRangeSetting,  s.iAutoSize,           s.iSystemFailureAlert, s.iAlarmModeActive,
                s.iAlarmModeCleared,   s.iWarningModeActive,  s.iWarningModeCleared, s.iCautionModeActive,
                s.iCautionModeCleared, s.bPlayLightningAlert, s.bKilometers,         s.iDataAutoRepeat};
    }

    // Restores the object in memory only; undoing the rows in the data file is left to the
    // transaction.
    void putBack(cSystemSettings& s) const {
        s.sLocationName = sLocationName;
        s.iDataMode = iDataMode;
        s.iModeChangeTimer = iModeChangeTimer;
        s.iAlarmModeThreshold = iAlarmModeThreshold;
        s.iAlarmRangeSetting = iAlarmRangeSetting;
        s.iAutoSize = iAutoSize;
        s.iSystemFailureAlert = iSystemFailureAlert;
        s.iAlarmModeActive = iAlarmModeActive;
        s.iAlarmModeCleared = iAlarmModeCleared;
        s.iWarningModeActive = iWarningModeActive;
        s.iWarningModeCleared = iWarningModeCleared;
        s.iCautionModeActive = iCautionModeActive;
        s.iCautionModeCleared = iCautionModeCleared;
        s.bPlayLightningAlert = bPlayLightningAlert;
        s.bKilometers = bKilometers;
        s.iDataAutoRepeat = iDataAutoRepeat;
    }
};

// The whole number that a row's text spells; an empty text (no row selected) counts 0.
double numberOf(const QComboBox* popup) {
    return popup->currentText().toDouble();
}

// A tag that is no number converts to 0.
qint64 tagOf(const QComboBox* popup) {
    return modGlobals::GetTag(popup).toLongLong();
}

PXR_ActiveRecord::DatabaseAdapter& RecordLayer() {
    auto adapter =
        PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&PXR_ActiveRecord::Base::StaticType());
    return *checked(adapter.get(), "database adapter");
}

// Tries the most telling source first: the database's own message, then that of a
// RuntimeException, then what(). A database error with an empty message falls through to the next
// test.
QString FailureText(const std::exception& error) {
    if (const auto* db = dynamic_cast<const DatabaseExceptionBase*>(&error);
        db && !db->ErrorMessage.isEmpty())
        return db->ErrorMessage;
    if (const auto* own = dynamic_cast<const RuntimeException*>(&error))
        return own->Message();
    return QString::fromUtf8(error.what());
}

// The error log is the record the user can send in; the debug log when it cannot be written.
void LogSaveFailure(const QString& cause) noexcept {
    // The function is noexcept and runs while Save is handling another error. An exception that
    // left it would end the program, so a failing error log is reduced to a warning here.
    try {
        PXR_clsBugReporter reporter;
        reporter.sCompanyName = App::CompanyName();
        reporter.sProductName = App::PackageInfo();
        reporter.sEmailAddress = QString::fromLatin1(kSupportEmailAddress);
        reporter.Report(Text::Save_Failed(), cause, QString());
    } catch (const std::exception& error) {
        qCWarning(lcSystemSettingsDialog) << "The error log could not be written:" << error.what();
    }
}
} // namespace

// Starts every change row with the window's name and the data mode, followed by a colon. The mode
// is the one now selected in the popup, which may differ from the stored one.
QString winSystemSettings::RowPrefix() const {
    return mStrings::System_Settings() + QLatin1Char(' ') + cbDataMode->currentText() + QStringLiteral(": ");
}

void winSystemSettings::LogAndStoreChanges() {
    // An empty name is replaced in the field itself, so that the comparison, the log row and the
    // stored value below all use the same text.
    if (txtLocationName->text().isEmpty())
        txtLocationName->setText(mStrings::Kestrow_Sensor());
    // Built once, so all rows of one save carry the same prefix.
    const QString prefix = RowPrefix();
    const auto logRow = [&prefix](const QString& label, const QString& shown) {
        gDataFile::dbLog_Insert(prefix + label + QStringLiteral("  ") + shown, QString());
    };
    // The comparison must come before the assignment, which overwrites the old value. With 2
    // stored and "Once" selected, the tag is 1: a row with the text "Once" is logged and 1 is
    // stored. An unchanged value logs nothing.
    const auto integerRow = [&](const QString& label, qint64 cSystemSettings::*field,
                                const QComboBox* popup) {
        if (Settings().*field != tagOf(popup))
            logRow(label, popup->currentText());
        Settings().*field = tagOf(popup);
    };
    // The same steps for popups whose text is the value. With 30 stored and "45" selected, 30.0
    // differs from 45.0, so "45" is logged and 45 is stored. The cast loses nothing, as the rows
    // are whole numbers.
    const auto numberRow = [&](const QString& label, qint64 cSystemSettings::*field, const QComboBox* popup) {
        if (static_cast<double>(Settings().*field) != numberOf(popup))
            logRow(label, popup->currentText());
        Settings().*field = static_cast<qint64>(numberOf(popup));
    };

    const QString location = txtLocationName->text();
    // A change of upper and lower case alone is not logged, but the assignment below still stores
    // the new spelling.
    if (Settings().sLocationName.compare(location, Qt::CaseInsensitive) != 0)
        logRow(Text::LocationNameLabel(), location);
    Settings().sLocationName = location;

    integerRow(Text::Data_Mode(), &cSystemSettings::iDataMode, cbDataMode);
    numberRow(Text::Mode_Change_Timer(), &cSystemSettings::iModeChangeTimer, cbModeChangeTimer);
    numberRow(Text::Alarm_Mode_Threshold(), &cSystemSettings::iAlarmModeThreshold, cbAlarmModeThreshold);

    // The position of the row is the value, so the third row is stored as 2. Reordering the rows
    // in cbAlarmRangeSetting_Open would change what stored settings mean.
    const qint64 range = cbAlarmRangeSetting->currentIndex();
    if (Settings().iAlarmRangeSetting != range)
        logRow(Text::Alarm_Range_Setting(), cbAlarmRangeSetting->currentText());
    Settings().iAlarmRangeSetting = range;

    integerRow(Text::Auto_Size(), &cSystemSettings::iAutoSize, chkAutoSize);
    integerRow(Text::System_Failure(), &cSystemSettings::iSystemFailureAlert, cbSystemFailureAlert);
    integerRow(Text::Alarm_Mode_Active(), &cSystemSettings::iAlarmModeActive, cbAlarmModeActive);
    integerRow(Text::Alarm_Mode_Cleared(), &cSystemSettings::iAlarmModeCleared, cbAlarmModeCleared);
    integerRow(Text::Warning_Mode_Active(), &cSystemSettings::iWarningModeActive, cbWarningModeActive);
    integerRow(Text::Warning_Mode_Cleared(), &cSystemSettings::iWarningModeCleared, cbWarningModeCleared);
    integerRow(Text::Caution_Mode_Active(), &cSystemSettings::iCautionModeActive, cbCautionModeActive);
    integerRow(Text::Caution_Mode_Cleared(), &cSystemSettings::iCautionModeCleared, cbCautionModeCleared);

    const bool flashSound = modGlobals::GetTag(cbLightningAlert).toBool();
    if (Settings().bPlayLightningAlert != flashSound)
        logRow(Text::Lightning_Alert(), cbLightningAlert->currentText());
    Settings().bPlayLightningAlert = flashSound;

    // Only index 1 counts as kilometers; the miles row and an empty selection both give false.
    const bool kilometers = pmDistanceUnit->currentIndex() == 1;
    if (Settings().bKilometers != kilometers)
        logRow(Text::Distance(), pmDistanceUnit->currentText());
    Settings().bKilometers = kilometers;

    // Stored without a change row, unlike the values above. The popup is disabled for the user,
    // but RestoreDefaults can still select tag 1 in it.
    Settings().iDataAutoRepeat = tagOf(cbDataRepeat);
    // Inside the caller's transaction this writes the settings rows and leaves the commit,
    // and the preferences, to the caller.
    Settings().SavePrefs();
}

void winSystemSettings::Save() {
    // Taken outside the try block so that the handler can reach it, and before LogAndStoreChanges
    // assigns the first field.
    const EditedFields before = EditedFields::of(Settings());
    try {
        // The change rows and the settings they describe are stored together or not at all.
        PXR_ActiveRecord::TransactionGuard transaction(RecordLayer());
        LogAndStoreChanges();
        // Must be the last step of the block. If an exception skips it, the guard is destroyed
        // uncommitted before the handler below starts.
        transaction.Commit();
    } catch (const std::exception& error) {
        // Comes first in the handler: the settings object is shared with the rest of the program,
        // which must not go on with values that the data file does not hold.
        before.putBack(Settings());
        const QString cause = FailureText(error);
        qCWarning(lcSystemSettingsDialog).noquote() << "System settings not saved:" << cause;
        LogSaveFailure(cause);
        modGlobals::MessageBox(Text::Save_Failed(),
                               Text::Save_Failed_Explanation() + QStringLiteral("\n\n") + cause, this);
        // The controls keep what the user entered, so OK can be pressed again once the cause is
        // gone.
        return;
    }
    // Set only now: a refused save must not leave them changed while the data file is not.
    Settings().SavePreferences();

    // Reached only after a successful commit, so what is read back and handed on by the refresh is
    // the stored state.
    Settings().LoadPrefs();
    oMain.RefreshSettings(false);
    // Commits a transaction that is still open on the data file at this point. With no database or
    // no open transaction there is nothing to do.
    if (const std::shared_ptr<SQLiteDatabase> db = gDataFile::gDB(); db && db->InTransaction())
        db->Commit();
    if (App* app = App::instance())
        app->AppInit_InDemo();
    // Stays at the end, because closing also schedules the deletion of this window.
    close();
}
