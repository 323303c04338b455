#include "app/controls/QtDialogInstaller.h"

#include "app/controls/winTimeoutDialog.h"
#include "platform/gui/QtDialogService.h"

QtDialogService& installQtDialogService() {
    static QtDialogService service([](const QString& header, const QString& message, int seconds) {
        new winTimeoutDialog(header, message, seconds); // owns itself: deleted when it closes
    });
    DialogService::install(&service);
    return service;
}
