// The Export and Import menus, and the recipients' CSV file.
#include "ui/notifications/winNotifications1.h"

#include "app/controls/FileTypes1.h"
#include "core/modGlobals_dialogs.h"
#include "csv/CSVIOException.h"
#include "datafile/RecipientsCSV.h"
#include "platform/DataFolderGuard.h"
#include "platform/DialogService.h"
#include "platform/FileDialogFolder.h"
#include "strings/mStrings.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

namespace CSV = gDataFile::RecipientsCSV;

namespace {

const QString kFileError = QStringLiteral("File Error");

// A file the import cannot open is told apart from a file it refuses.
bool readable(const QString& path) {
    if (QFileInfo(path).isDir())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

void winNotifications1::btnExport_Open() {
    QMenu* menu = btnExport->menu();
    menu->clear();
    menu->addAction(mStrings::Export_Setup());
    menu->addAction(mStrings::Export_User_Profiles());
}

void winNotifications1::btnImport_Open() {
    QMenu* menu = btnImport->menu();
    menu->clear();
    menu->addAction(mStrings::Import_Setup());
    menu->addAction(mStrings::Import_User_Profiles());
}

void winNotifications1::btnExport_Action(int row) {
    if (row == 0)
        ExportSetup();
    else if (row == 1)
        ExportUserProfiles();
}

void winNotifications1::btnImport_Action(int row) {
    if (row == 0)
        ImportSetup();
    else if (row == 1)
        ImportUserProfiles();
}

void winNotifications1::ExportUserProfiles() {
    // What the file holds is what OK would store: nothing unchecked reaches the data file.
    if (!ValidateForExport())
        return;
    Save();

    DialogService::FileRequest request;
    request.parent = this;
    request.initialFolder = FileDialogFolder::start();
    request.prompt = QStringLiteral("Save Location for the User Profile settings File");
    request.suggestedName = CSV::SuggestedFileName();
    request.title = QStringLiteral("Save File");
    request.filter = FileTypes1::ApplicationVndMsExcel().filter();
    const QString path = DialogService::instance().saveFile(request);
    if (path.isEmpty() || DataFolderGuard::refused(path, this))
        return;
    try {
        CSV::ExportUserProfiles(path);
    } catch (const CSVIOException&) {
        modGlobals::MessageBox(kFileError, QStringLiteral("Could not write file."));
    }
}

void winNotifications1::ImportUserProfiles() {
    DialogService::FileRequest request;
    request.parent = this;
    request.actionCaption = kSelect();
    request.cancelCaption = mStrings::Cancel();
    request.title = mStrings::Select_File();
    request.prompt = mStrings::Find_the_User_Profiles_File();
    request.filter = FileTypes1::ApplicationVndMsExcel().filter();
    request.initialFolder = FileDialogFolder::start();
    const QString path = DialogService::instance().openFile(request);
    if (path.isEmpty())
        return;
    if (!readable(path)) {
        modGlobals::MessageBox(kFileError, QStringLiteral("Could not read file."));
        return;
    }
    // Reads and checks the whole file, asks, then replaces every recipient in one
    // transaction; a refused file or a declined question changes nothing.
    const CSV::ImportResult result = CSV::ImportUserProfiles(path);
    using Outcome = CSV::ImportResult::Outcome;
    if (result.outcome == Outcome::Imported || result.outcome == Outcome::Failed)
        LoadEmailList();
}
