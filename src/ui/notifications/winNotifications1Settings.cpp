// The e-mail settings as a JSON text file: the first rows of the Export and Import menus.
#include "ui/notifications/winNotifications1.h"

#include "app/controls/FileTypes1.h"
#include "app/core/RuntimeException.h"
#include "app/core/modGlobals_dialogs.h"
#include "app/core/modGlobals_folders.h"
#include "datafile/SetupJson.h"
#include "datafile/clsT_Setup.h"
#include "platform/DialogService.h"
#include "strings/mStrings.h"
#include "ui/tabstrip/CustomTabPanelTabs.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

namespace {

namespace SetupJson = gDataFile::SetupJson;

const QString kFileError = QStringLiteral("File Error");
const QString kCouldNotRead = QStringLiteral("Could not read file.");
const QString kNotASettingsFile = QStringLiteral("The configuration file could not be read.");

// The whole file, or nullopt when it cannot be read. A folder, a pipe or a device is no
// settings file, and reading a pipe could wait forever.
std::optional<QByteArray> ReadWhole(const QString& path, bool& tooLarge) {
    tooLarge = false;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Never more than the cap and one byte: a huge file is refused without being taken in.
    QByteArray bytes = file.read(SetupJson::kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    tooLarge = bytes.size() > SetupJson::kMaxFileBytes;
    return bytes;
}

// The settings object of a file's text; nullopt for anything else.
std::optional<QJsonObject> SettingsObject(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

void winNotifications1::ExportSetup() {
    // What the file holds is what OK would store: nothing unchecked reaches the data file.
    if (!ValidateForExport())
        return;
    Save();

    DialogService::FileRequest request;
    request.parent = this;
    request.initialFolder = modGlobals::GetDataFolder();
    request.prompt = QStringLiteral("Save Location for the EMail settings File");
    request.suggestedName = QStringLiteral("Kestrow Simulator Email Settings.txt");
    request.title = QStringLiteral("Save File");
    request.filter = FileTypes1::Text().filter();
    const QString path = DialogService::instance().saveFile(request);
    if (path.isEmpty())
        return;

    // The file's form of the password is an encoding anyone can undo: it goes in only when
    // the user says so, and Escape leaves it out.
    const int answer = modGlobals::Alert(
        modGlobals::AlertTypes::Question, QStringLiteral("Include the e-mail password?"),
        QStringLiteral("The file would hold the password in a form that anyone can decode."),
        QStringLiteral("Leave Out"), QStringLiteral("Include"), QString(), this);
    SetupJson::ExportToFile(path, answer == DialogService::kCancel);
}

void winNotifications1::ImportSetup() {
    DialogService::FileRequest request;
    request.parent = this;
    request.actionCaption = kSelect();
    request.cancelCaption = mStrings::Cancel();
    request.title = QStringLiteral("Select File");
    request.prompt = QStringLiteral("Find the EMail settings File");
    request.filter = FileTypes1::All();
    request.initialFolder = modGlobals::GetDataFolder();
    const QString path = DialogService::instance().openFile(request);
    if (path.isEmpty())
        return;

    bool tooLarge = false;
    const std::optional<QByteArray> text = ReadWhole(path, tooLarge);
    if (!text) {
        modGlobals::MessageBox(kFileError, kCouldNotRead);
        return;
    }
    const std::optional<QJsonObject> json = tooLarge ? std::nullopt : SettingsObject(*text);
    if (!json) {
        modGlobals::MessageBox(kFileError, kNotASettingsFile);
        return;
    }

    std::unique_ptr<gDataFile::clsT_Setup> setup = gDataFile::clsT_Setup::Get();
    const QString storedPassword = setup->sEMailPassword;
    try {
        // Every member is checked before the first field changes.
        setup->Import(*json);
    } catch (const RuntimeException&) {
        modGlobals::MessageBox(kFileError, kNotASettingsFile);
        return;
    }
    // A file exported without the password keeps the one stored here.
    if (setup->sEMailPassword.isEmpty())
        setup->sEMailPassword = storedPassword;
    setup->Save();

    // The fields shown on the Messages page belong to the record being replaced.
    iLastTab = -1;
    Init();
    LoadEmailMessages(cTabs->value());
}
