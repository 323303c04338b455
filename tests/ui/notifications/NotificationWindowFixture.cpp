/*
 * Sets up the surroundings of the notification window for each test and gives helpers that look at
 * it from two sides, the widgets and the data file. A test stores its recipients first and then
 * calls open(), since the window lists what the data file holds at that moment. The list helpers
 * go through the window pointer, so they need open() to have run.
 */
#include "NotificationWindowFixture.h"

#include "app/controls/AlternatingList.h"
#include "datafile/clsT_UserProfile.h"
#include "platform/gui/SystemBeep.h"

#include <QDir>

void NotificationWindowFixture::SetUp() {
    DataFileFixture::SetUp();
    host.settings = std::make_unique<cSystemSettings>(host);
    SystemBeep::install([this] { ++beeps; });
}

void NotificationWindowFixture::TearDown() {
    // The window goes first because it was built over the host, whose settings object must outlive
    // it.
    window.reset();
    SystemBeep::install({});
    host.settings.reset();
    DataFileFixture::TearDown();
}

winNotifications1& NotificationWindowFixture::open() {
    // A second call builds the new window before the old one is destroyed; references from the
    // earlier call then dangle.
    window = std::make_unique<winNotifications1>(host);
    return *window;
}

void NotificationWindowFixture::store(const QString& address,
                                      const std::function<void(gDataFile::clsT_UserProfile&)>& edit) {
    gDataFile::clsT_UserProfile p;
    p.sEmail = address;
    if (edit)
        edit(p);
    p.Save();
}

QStringList NotificationWindowFixture::listed() const {
    QStringList out;
    for (int row = 0; row < window->lstEmail->rowCount(); ++row)
        out << window->lstEmail->item(row, 0)->text();
    return out;
}

int NotificationWindowFixture::selectedRow() const {
    const auto selected = window->lstEmail->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

void NotificationWindowFixture::select(int row) {
    window->lstEmail->selectRow(row);
}

QStringList NotificationWindowFixture::storedAddresses() const {
    QStringList out;
    // A connection of its own sees what has been committed, not what a save still holds open.
    auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
    RecordSet rs =
        PXR_Database::SQLSelectRaiseOnError(*reader, "SELECT EMail FROM t_userprofiles ORDER BY EMail", {});
    while (!rs.AfterLastRow()) {
        out << rs.Value(1).toString();
        rs.MoveNext();
    }
    return out;
}

QVariant NotificationWindowFixture::stored(const QString& address, const QString& column) const {
    // A column name cannot be a bound parameter, so it is joined into the text; the address is
    // bound.
    return cell(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM t_userprofiles WHERE EMail = ?"),
                {address});
}

QStringList NotificationWindowFixture::boxes() const {
    QStringList out;
    for (const auto& m : dialogs.asked)
        out << m.message + QStringLiteral(" / ") + m.explanation;
    return out;
}

QString NotificationWindowFixture::screenshotFolder() {
    const QString folder = QStringLiteral(FULGARA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return folder;
}
