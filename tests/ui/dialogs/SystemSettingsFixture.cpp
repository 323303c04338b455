/*
 * Builds the surroundings for the settings dialog's tests and takes them down in reverse. SetUp()
 * needs the data file first, then loads the settings object, installs the fake connection windows
 * and notes the last log row. Dialogs from Open() own themselves once closed, so they are tracked
 * by QPointer only.
 */
#include "SystemSettingsFixture.h"

#include "app/controls/ccOKCancel.h"
#include "datafile/clsT_Settings.h"
#include "records/PXR_Database.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

void SystemSettingsFixture::SetUp() {
    DataFileFixture::SetUp();
    Reload();
    ConnectionDialogs::install(&connections);
    // On an empty log MAX gives NULL, which becomes 0, so each later row counts as new.
    logRowsBefore = cell(QStringLiteral("SELECT MAX(log_id) FROM t_log")).toLongLong();
}

void SystemSettingsFixture::TearDown() {
    // A dialog that has already deleted itself leaves a null pointer here, and deleting null does
    // nothing.
    for (const QPointer<winSystemSettings>& dialog : std::as_const(opened))
        delete dialog.data();
    // Carries out deletions still waiting from closed dialogs while the settings object exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ConnectionDialogs::install(nullptr);
    host.settings.reset();
    DataFileFixture::TearDown();
}

void SystemSettingsFixture::Reload() {
    host.settings = std::make_unique<cSystemSettings>(host, [] { return QStringLiteral("10.0.0.57"); });
    host.settings->LoadPrefs();
}

void SystemSettingsFixture::StoreAndReload(const QString& key, qint64 value) {
    gDataFile::clsT_Settings::setIntegerValue(key, host.location, value);
    Reload();
}

winSystemSettings& SystemSettingsFixture::Open() {
    auto* dialog = new winSystemSettings(host);
    opened.append(dialog);
    return *dialog;
}

void SystemSettingsFixture::PressOK(winSystemSettings& dialog) {
    dialog.ccOKCancel1->pbLeft()->click();
}

void SystemSettingsFixture::PressCancel(winSystemSettings& dialog) {
    dialog.ccOKCancel1->pbRight()->click();
}

bool SystemSettingsFixture::Closed(const QPointer<winSystemSettings>& dialog) {
    // A deleteLater() request waits for the event loop, which a test body does not return to;
    // sending these events carries it out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog.isNull();
}

QStringList SystemSettingsFixture::NewLogRows() const {
    auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
        *reader, QStringLiteral("SELECT logmessage FROM t_log WHERE log_id > ? ORDER BY log_id"),
        {logRowsBefore});
    QStringList rows;
    for (; !rs.AfterLastRow(); rs.MoveNext())
        rows.append(rs.StringValue(1));
    return rows;
}

QString SystemSettingsFixture::StoredSetting(const QString& key) const {
    // Should a name occur twice for the location, the row with the lowest settings_id is read.
    return cell(QStringLiteral("SELECT VarValue FROM t_settings WHERE VarName = ? AND Location = ? "
                               "ORDER BY settings_id LIMIT 1"),
                {key, host.location})
        .toString();
}
