// "Send Test Email": the server settings and recipients are stored at once and the station's
// e-mail engine is asked for one test mail.
#include "ui/notifications/winNotifications1.h"

#include "core/RuntimeException.h"
#include "mail/clsMail.h"
#include "monitor/itrMain.h"

void winNotifications1::bbSendTest_Action() {
    // Each save stands alone: what is stored before a failing step stays stored, whichever
    // way the window is closed afterwards.
    SaveEmailSettings();
    if (!Validate_UserProfiles())
        return;
    SaveUserProfiles();
    // The engine checks the stored settings itself and tells the user what is missing.
    checked(checked(oMain, "winNotifications1.oMain")->MailEngine(), "winNotifications1.oMain.oMail")
        ->AddTestMessage();
}
