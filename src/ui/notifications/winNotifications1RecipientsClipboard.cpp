// Copying a recipient's choices and schedule to the clipboard and applying them to another.
#include "ui/notifications/winNotifications1.h"

#include "app/controls/AlternatingList.h"
#include "core/modGlobals_dialogs.h"
#include "datafile/RecipientProfileClipboard.h"
#include "datafile/clsT_UserProfile.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

namespace Clipboard = gDataFile::RecipientProfileClipboard;

namespace {
const QString kCopy = QStringLiteral("Copy User Profile");
const QString kApply = QStringLiteral("Apply User Profile");
} // namespace

// Offers the menu only over a row; false on empty space tells the caller there is none. Apply is
// greyed out unless the clipboard holds a profile at the moment the menu opens.
bool winNotifications1::lstEmail_ConstructContextualMenu(QMenu& menu, const QPoint& position) {
    if (lstEmail->rowAt(position.y()) < 0)
        return false;
    menu.addAction(kCopy);
    QAction* apply = menu.addAction(kApply);
    apply->setEnabled(Clipboard::HasProfile(QApplication::clipboard()->mimeData()));
    return true;
}

// The command arrives as its caption, so kCopy and kApply both label the entries and identify them
// here. The target is the first selected row's record.
void winNotifications1::lstEmail_ContextualMenuAction(const QString& entry) {
    const QList<QTableWidgetItem*> selected = lstEmail->selectedItems();
    if (selected.isEmpty() || entry.isEmpty())
        return;
    const UserProfilePtr profile = profileOfRow(selected.first()->row());
    if (!profile)
        return;
    if (entry.compare(kCopy, Qt::CaseInsensitive) == 0) {
        // The clipboard takes ownership of the MIME data, hence release().
        QApplication::clipboard()->setMimeData(Clipboard::MimeDataFor(*profile).release());
    } else if (entry.compare(kApply, Qt::CaseInsensitive) == 0) {
        // Checked again here because another program may have changed the clipboard since the menu
        // was built. The editor reloads only after a successful apply.
        if (!Clipboard::ApplyTo(QApplication::clipboard()->mimeData(), *profile)) {
            modGlobals::MessageBox(QStringLiteral("Paste Error"),
                                   QStringLiteral("The clipboard does not hold a valid user profile."));
            return;
        }
        LoadUserProfile();
    }
}
