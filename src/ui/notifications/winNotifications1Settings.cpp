// The e-mail settings as a JSON text file: the first rows of the Export and Import menus.
#include "ui/notifications/winNotifications1.h"

#include "app/controls/FileTypes1.h"
#include "core/modGlobals_dialogs.h"
#include "datafile/SetupJson.h"
#include "platform/DataFolderGuard.h"
#include "platform/DialogService.h"
#include "platform/FileDialogFolder.h"
#include "strings/mStrings.h"
#include "ui/tabstrip/CustomTabPanelTabs.h"

namespace {

namespace SetupJson = gDataFile::SetupJson;

} // namespace

void winNotifications1::ExportSetup() {
    // What the file holds is what OK would store: nothing unchecked reaches the data file.
    if (!ValidateForExport())
        return;
    Save();

    DialogService::FileRequest request;
    request.parent = this;
    request.initialFolder = FileDialogFolder::start();
    request.prompt = QStringLiteral("Save Location for the EMail settings File");
    request.suggestedName = QStringLiteral("Kestrow Simulator Email Settings.txt");
    request.title = QStringLiteral("Save File");
    request.filter = FileTypes1::Text().filter();
    const QString path = DialogService::instance().saveFile(request);
    if (path.isEmpty() || DataFolderGuard::refused(path, this))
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
    request.initialFolder = FileDialogFolder::start();
    const QString path = DialogService::instance().openFile(request);
    if (path.isEmpty())
        return;

    if (!SetupJson::ImportFromFile(path))
        return;

    // The fields shown on the Messages page belong to the record being replaced.
    iLastTab = -1;
    Init();
    LoadEmailMessages(cTabs->value());
}
