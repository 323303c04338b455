// Stand-ins for the Messages and EMails pages and the settings file until their sources land;
// enough for the recipients page to be saved and checked.
#include "ui/notifications/winNotifications1.h"

#include "app/core/RuntimeException.h"
#include "datafile/clsT_Setup.h"

#include <QWidget>

// Carries only the tab index, the saving of the settings record and the recipient check; the other
// handlers do nothing. A tab change passes its index through to iLastTab without reading or
// storing a text. The export check goes through Validate, which depends on Validate_UserProfiles
// alone.
void winNotifications1::LoadEmailMessages(qint64 index) {
    iLastTab = index;
}

void winNotifications1::SaveEmailMessages() {
}

bool winNotifications1::Validate_Messages() {
    return true;
}

void winNotifications1::cTabs_Open() {
}

void winNotifications1::cTabs_TabChanged(qint64 index) {
    LoadEmailMessages(index);
}

void winNotifications1::btnDefaultValues_Action() {
}

void winNotifications1::LoadEMailSettings() {
}

void winNotifications1::SaveEmailSettings() {
    checked(oSetup.get(), "winNotifications1.oSetup")->Save();
}

bool winNotifications1::Validate() {
    // An error from an earlier check is hidden first, so a check that passes leaves none on show.
    cvsErrors->setVisible(false);
    if (!Validate_UserProfiles()) {
        // Turns to the recipients page, so the user sees the entries that stopped the check.
        ShowPage(kPageUserProfiles);
        return false;
    }
    return true;
}

bool winNotifications1::ValidateForExport() {
    return Validate();
}

void winNotifications1::pmEmailAuthentication_Open() {
}

void winNotifications1::pmEmailAuthentication_Change() {
}

void winNotifications1::pmConnectionType_Open() {
}

void winNotifications1::cbSecure_Action() {
}

void winNotifications1::pmEmail_Change() {
}

void winNotifications1::bbSendTest_Action() {
}

void winNotifications1::ExportSetup() {
}

void winNotifications1::ImportSetup() {
}
