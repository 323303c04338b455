/*
 * Runs the notifications window from opening to saving: the constructor builds the controls and
 * loads the records, the page selector switches pages, and OK validates, saves and closes. The
 * pages work on oSetup and on the recipient records carried by the rows of lstEmail, while
 * aroDeleted holds the removed recipients until a save. Save writes them all in one transaction
 * and, on failure, puts the records in memory back as well as the data file. The opener installed
 * at the end lets the monitor windows show this window without knowing its class.
 */
#include "ui/notifications/winNotifications1.h"

#include "ui/notifications/NotificationsOpener.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/ccOKCancel.h"
#include "core/RuntimeException.h"
#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "monitor/itrMain.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"
#include "ui/dialogs/ModalLoop.h"
#include "ui/main/MonitorWindows.h"
#include "ui/tabstrip/CustomTabPanelTabs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>

#include <utility>

namespace {

// The lookup key is the window's name plus the text's own, so "kExport" is looked up as
// "winNotifications1.kExport". The English text is passed along as UTF-8.
QString text(const char* name, const char* english) {
    return Localized(QStringLiteral("winNotifications1.") + QLatin1String(name), QString::fromUtf8(english));
}

// What a save changes in the records besides their rows, taken before it.
class RecordsBefore {
public:
    // Null records are skipped, so callers can add without checking. The pointer is not owned: the
    // record must live until restore has run.
    void add(PXR_ActiveRecord::Base* record) {
        if (record)
            mRecords.emplace_back(record, record->TakeSnapshot());
    }
    void restore() {
        for (auto& [record, snapshot] : mRecords)
            record->Restore(snapshot);
    }

private:
    std::vector<std::pair<PXR_ActiveRecord::Base*, PXR_ActiveRecord::Base::Snapshot>> mRecords;
};

} // namespace

QString winNotifications1::kUserProfiles() {
    return text("kUserProfiles", "User Profiles");
}
QString winNotifications1::kMessages() {
    return text("kMessages", "Messages");
}
QString winNotifications1::kEMails() {
    return QStringLiteral("EMails");
}
QString winNotifications1::kExport() {
    return text("kExport", "Export");
}
QString winNotifications1::kImport() {
    return text("kImport", "Import");
}
QString winNotifications1::kSelect() {
    return text("kSelect", "Select");
}
QString winNotifications1::kUseShort() {
    return text("kUseShort", "Use Short");
}
QString winNotifications1::kUseHTML() {
    return text("kUseHTML", "Use HTML");
}
QString winNotifications1::kTestEmail() {
    return text("kTestEmail", "Test");
}
QString winNotifications1::kDefaultTimes() {
    return text("kDefaultTimes", "Default Times");
}
QString winNotifications1::kResetTimesTitle() {
    return text("kResetTimesTitle", "Warning!  Resetting Times");
}
QString winNotifications1::kResetTimesMessage() {
    return text("kResetTimesMessage",
                "Are you sure you want to delete reset the days and times for this user?");
}
QString winNotifications1::kDelete() {
    return text("kDelete", "Delete");
}
QString winNotifications1::kDefaultMessages() {
    return text("kDefaultMessages", "Default Messages");
}
QString winNotifications1::kResetTitle() {
    return text("kResetTitle", "Warning!  Resetting Messages");
}
QString winNotifications1::kResetmessage() {
    return text("kResetmessage",
                "Are you sure you want to delete existing messages and replace them the defaults?");
}
QString winNotifications1::EMail_Not_Setup() {
    return text("EMail_Not_Setup", "EMail Not Setup");
}
QString winNotifications1::Not_Setup_To_Send_Mail() {
    return text("Not_Setup_To_Send_Mail", "Fulgara Notifications are not set up to send email.");
}
QString winNotifications1::EMail_Turned_Off() {
    return text("EMail_Turned_Off", "EMail Turned Off");
}
QString winNotifications1::Notifications_Turned_Off() {
    return text("Notifications_Turned_Off", "Fulgara Notifications are turned off and will not send mail.");
}
QString winNotifications1::Save_And_Close() {
    // Qt reads a single ampersand in a button caption as a shortcut mark, so it is doubled here to
    // show one.
    return text("Save_And_Close", "Save && Close");
}
QString winNotifications1::kContinue() {
    return text("kContinue", "Continue");
}

// The order matters: Layout makes the central widget that CreateControls fills, and handlers can
// be bound to existing controls alone. oMain and oSetup are still null while the openings run, so
// an opening or a handler it sets off cannot use them. The first message tab is chosen last, once
// Init has loaded the setup record.
winNotifications1::winNotifications1(itrMain& main, QWidget* parent) : WindowMenuWindow(parent) {
    Layout();
    CreateControls();
    BindHandlers();
    OpenControls();
    Event_Open();
    AddMenuHandlers();
    oMain = &main;
    Init();
    cTabs->setValue(0);
}

winNotifications1::~winNotifications1() = default;

void winNotifications1::Constructor(itrMain& main) {
    // The window is released when the modal showing ends, whichever way it closed.
    winNotifications1 window(main);
    window.ShowModal();
}

void winNotifications1::ShowModal() {
    showModalUntilClosed(*this);
}

void winNotifications1::Init() {
    // The setup record comes first because the Messages and EMails pages work on it.
    oSetup = gDataFile::clsT_Setup::Get();
    LoadUserProfile();
    LoadEmailList();
    LoadEMailSettings();
}

void winNotifications1::Event_Open() {
    QWidget* content = centralWidget();
    QPalette palette = content->palette();
    // Replaces the white that Layout gave the content area; it shows because Layout also turned on
    // background filling.
    palette.setColor(QPalette::Window, QColor(kBackground));
    content->setPalette(palette);
}

void winNotifications1::AddMenuHandlers() {
    // Close, Minimize and Zoom are answered by the base window for whichever window is in
    // front; this window adds no command of its own.
}

void winNotifications1::SegmentedControl1_Open() {
    // Checking a button from code does not emit idClicked, so SegmentedControl1_Action does not
    // run here; the panel already stands on this page.
    segments->button(kPageUserProfiles)->setChecked(true);
}

void winNotifications1::SegmentedControl1_Action(int segment) {
    // Segment ids equal page indexes. Any other number, such as -1, leaves the current page
    // showing.
    if (segment < 0 || segment >= PagePanel1->count())
        return;
    PagePanel1->setCurrentIndex(segment);
}

void winNotifications1::ShowPage(int page) {
    if (QAbstractButton* segment = segments->button(page))
        segment->setChecked(true);
    // Called directly because setChecked does not emit the click signal that would switch the
    // panel.
    SegmentedControl1_Action(page);
}

int winNotifications1::currentPage() const {
    return PagePanel1->currentIndex();
}

void winNotifications1::ccOKCancel1_OKClicked() {
    // A failed check keeps the window open. If Save throws, close is not reached either, so the
    // user can press OK again.
    if (!Validate())
        return;
    Save();
    close();
}

void winNotifications1::ccOKCancel1_CancelClicked() {
    close();
}

void winNotifications1::Save() {
    // The record layer puts back only a record whose own save failed; the others saved in
    // this transaction are put back here, so that OK again, once the cause is gone, writes
    // every one of them.
    RecordsBefore before;
    // The snapshots must be taken before the Save steps below, which can change the records as
    // they copy the pages into them.
    before.add(oSetup.get());
    for (int row = 0; row < lstEmail->rowCount(); ++row)
        before.add(profileOfRow(row).get());
    for (const UserProfilePtr& removed : aroDeleted)
        before.add(removed.get());

    // Stands outside the try: if the transaction cannot begin, there is nothing to roll back and
    // no record has been touched.
    PXR_ActiveRecord::BeginTransaction();
    try {
        SaveEmailSettings();
        SaveEmailMessages();
        SaveUserProfiles();
        // The setup record is saved after the server settings and the texts, since both belong to
        // it.
        checked(oSetup.get(), "winNotifications1.oSetup")->Save();
    } catch (...) {
        PXR_ActiveRecord::RollbackTransaction();
        before.restore();
        throw;
    }
    // The commit has its own try so that its failure does not run RollbackTransaction a second
    // time.
    try {
        PXR_ActiveRecord::CommitTransaction();
    } catch (...) {
        // The failed commit has rolled the data file back already.
        before.restore();
        throw;
    }
    // Reached after a successful commit, so the main window is not told of settings that were
    // rolled back.
    checked(oMain, "winNotifications1.oMain")->UpdateNotificationSettings();
}

UserProfilePtr winNotifications1::profileOfRow(int row) const {
    if (row < 0 || row >= lstEmail->rowCount())
        return {};
    const QTableWidgetItem* item = lstEmail->item(row, 0);
    // The first column's item carries the shared pointer, so the caller gets the same object the
    // list holds, not a copy of the record. A row without an item gives null.
    return item ? item->data(Qt::UserRole).value<UserProfilePtr>() : UserProfilePtr();
}

void installNotificationsOpener() {
    // The opener returns after the window has closed, because Constructor shows it modally.
    MonitorWindows::openers().notifications = [](itrMain& main) {
        winNotifications1::Constructor(main);
    };
}
