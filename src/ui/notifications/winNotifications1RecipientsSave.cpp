// Checking and saving every recipient of the list.
#include "ui/notifications/winNotifications1.h"

#include "app/controls/AlternatingList.h"
#include "core/RuntimeException.h"
#include "datafile/clsT_UserProfile.h"
#include "platform/gui/SystemBeep.h"
#include "records/PXR_ActiveRecord_ValidationErrors.h"

#include <QLabel>

bool winNotifications1::Validate_UserProfiles() {
    for (int row = 0; row < lstEmail->rowCount(); ++row) {
        const UserProfilePtr profile = profileOfRow(row);
        gDataFile::clsT_UserProfile& p = *checked(profile.get(), "winNotifications1.lstEmail.RowTag");
        // The list's cells are where these two are edited; they reach the record here.
        p.bUseShortVersion = lstEmail->item(row, 1)->checkState() == Qt::Checked;
        p.bUseHTML = lstEmail->item(row, 2)->checkState() == Qt::Checked;
        PXR_ActiveRecord::ValidationErrors errors;
        if (p.Validate(&errors))
            continue;
        lstEmail->selectRow(row);
        SystemBeep::beep();
        ShowError(errors.Errors().join(QStringLiteral("\r\n")));
        return false;
    }
    return true;
}

void winNotifications1::SaveUserProfiles() {
    for (int row = 0; row < lstEmail->rowCount(); ++row)
        checked(profileOfRow(row).get(), "winNotifications1.lstEmail.RowTag")->Save();
    // Kept after the deletes: a later save in this opening deletes nothing more.
    for (const UserProfilePtr& removed : aroDeleted)
        removed->Delete();
}
