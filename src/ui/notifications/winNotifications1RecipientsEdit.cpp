// Adding, correcting and removing recipients.
#include "ui/notifications/winNotifications1.h"

#include "ui/notifications/dlgEmail.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/EventGuard.h"
#include "core/modGlobals_dialogs.h"
#include "datafile/clsT_UserProfile.h"

#include <QSignalBlocker>

// The result does not come back from this call: DialogUserClosed receives it once, when the dialog
// emits UserClose. No record is passed along, which marks the dialog as an addition.
void winNotifications1::btnEmailAdd_Action() {
    auto* dialog = new dlgEmail(this);
    connect(dialog, &dlgEmail::UserClose, this, &winNotifications1::DialogUserClosed,
            Qt::SingleShotConnection);
    dialog->Display(QString());
}

void winNotifications1::btnEmailEdit_Action() {
    const QList<QTableWidgetItem*> selected = lstEmail->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    // The dialog carries the row's record, so that it corrects this row whatever other rows
    // hold the same address.
    auto* dialog = new dlgEmail(this);
    connect(dialog, &dlgEmail::UserClose, this, &winNotifications1::DialogUserClosed,
            Qt::SingleShotConnection);
    dialog->Display(lstEmail->item(row, 0)->text(), profileOfRow(row));
}

// Finishes both adding and editing. A saved address equal to the original changes nothing, and an
// empty one is ignored in either case.
void winNotifications1::DialogUserClosed(dlgEmail* dialog) {
    if (!dialog)
        return;
    const QString saved = dialog->sSavedEMail();
    if (saved == dialog->sOriginalEmail())
        return;
    if (const auto& profile = dialog->profile()) {
        if (saved.isEmpty())
            return;
        // The row is looked up again by record, since rows can have moved or gone since the dialog
        // opened.
        const int row = rowOfProfile(profile.get());
        if (row < 0) {
            modGlobals::MessageBox(QStringLiteral("Error"),
                                   QStringLiteral("Could not find email in the list."));
            return;
        }
        // Cell and record change together; SaveUserProfiles later stores the record.
        lstEmail->item(row, 0)->setText(saved);
        profile->sEmail = saved;
        return;
    }
    if (saved.isEmpty())
        return;
    auto added = std::make_shared<gDataFile::clsT_UserProfile>();
    added->sEmail = saved;
    // Appended unsorted and unselected: the editor keeps showing its recipient.
    const QSignalBlocker quiet(lstEmail);
    AppendRow(added);
}

void winNotifications1::btnEmailDelete_Action() {
    const QList<QTableWidgetItem*> selected = lstEmail->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    // Taken before removeRow, while the row still leads to its record. The record is deleted from
    // storage only when SaveUserProfiles runs through aroDeleted.
    if (UserProfilePtr profile = profileOfRow(row))
        aroDeleted.push_back(std::move(profile));
    {
        // Qt would move the selection to a neighbour; the removed row leaves none.
        const QSignalBlocker quiet(lstEmail);
        lstEmail->clearSelection();
        lstEmail->setCurrentItem(nullptr);
        lstEmail->removeRow(row);
        lstEmail->clearSelection();
        lstEmail->setCurrentItem(nullptr);
    }
    // The blocked signals announced nothing, so the change handler is run by hand, once the row is
    // gone.
    lstEmail_Change();
}
