#include "app/controls/QtDialogInstaller.h"

#include "app/controls/winTimeoutDialog.h"
#include "platform/gui/QtDialogService.h"

#include <utility>

QtDialogService& installQtDialogService(std::function<QWidget*()> noticeOwner) {
    static std::function<QWidget*()> owner;
    owner = std::move(noticeOwner);
    static QtDialogService service([](const QString& header, const QString& message, int seconds) {
        // Owns itself: deleted when it closes.
        new winTimeoutDialog(header, message, seconds, owner ? owner() : nullptr);
    });
    DialogService::install(&service);
    return service;
}
