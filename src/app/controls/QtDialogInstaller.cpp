#include "app/controls/QtDialogInstaller.h"

#include "app/controls/winTimeoutDialog.h"
#include "platform/gui/QtDialogService.h"

#include <QtGlobal>

#include <utility>

namespace {
// FULGARA_NOTICE_SECONDS=N: every self-closing notice closes after N seconds rather than its own
// time, so that a scripted run can see one end by its timer.
int noticeSeconds(int seconds) {
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("FULGARA_NOTICE_SECONDS", &ok);
    return ok && wanted > 0 ? wanted : seconds;
}
} // namespace

QtDialogService& installQtDialogService(std::function<QWidget*()> noticeOwner) {
    static std::function<QWidget*()> owner;
    owner = std::move(noticeOwner);
    static QtDialogService service([](const QString& header, const QString& message, int seconds) {
        // Owns itself: deleted when it closes.
        new winTimeoutDialog(header, message, noticeSeconds(seconds), owner ? owner() : nullptr);
    });
    DialogService::install(&service);
    return service;
}
