#pragma once

#include "app/shell/WindowMenuWindow.h"

#include <QMetaType>
#include <QRgb>
#include <QString>

#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QStackedWidget;
class QTimeEdit;
class QToolButton;
class AlternatingList;
class CNumbersOnly;
class CustomTabPanelTabs;
class PopupMenuPXR;
class SpellCheck;
class ccOKCancel;
class dlgEmail;
class itrMain;

namespace gDataFile {
class clsT_Setup;
class clsT_UserProfile;
} // namespace gDataFile

// A row of the recipient list carries its recipient's record; the selection, the address
// dialog and the list of removed recipients hold the same object.
using UserProfilePtr = std::shared_ptr<gDataFile::clsT_UserProfile>;
Q_DECLARE_METATYPE(UserProfilePtr)

// The "Email Notifications" window: the recipients with their events and weekly schedules, the
// texts of the nine notification kinds and the e-mail server. The pages edit records in
// memory; OK checks everything and writes it in one transaction.
//
// Building and loading are apart from the modal showing: the constructor builds the controls
// and loads the data, ShowModal runs the window until it closes. Tests drive a built window.
class winNotifications1 : public WindowMenuWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 950;
    static constexpr int kHeight = 553;
    static constexpr int kShortMessageLimit = 160;
    static constexpr QRgb kBackground = 0xCCCCCC;
    static constexpr QRgb kErrorColour = 0xFF0000;
    static constexpr QRgb kHeadingColour = 0x000000;
    static constexpr QRgb kWithdrawnHeadingColour = 0x8F8F8F;

    // The pages, in the order of the page selector.
    enum Page { kPageUserProfiles = 0, kPageMessages = 1, kPageEMails = 2 };

    // Builds the controls, runs their openings and loads the data file's setup and recipients.
    // Raises the data file's exception when they cannot be read. `main` must outlive the window.
    explicit winNotifications1(itrMain& main, QWidget* parent = nullptr);
    ~winNotifications1() override;

    // The settings panel's way in: builds a window, shows it modally and returns once it has
    // closed, the window released.
    static void Constructor(itrMain& main);
    // Shows the built window application-modal and returns once it has closed.
    void ShowModal();

    // ---- localized texts of the window ("winNotifications1.<name>") ----
    static QString kUserProfiles();
    static QString kMessages();
    static QString kEMails(); // fixed text, not looked up
    static QString kExport();
    static QString kImport();
    static QString kSelect();
    static QString kUseShort();
    static QString kUseHTML();
    static QString kTestEmail();
    static QString kDefaultTimes();
    static QString kResetTimesTitle();
    static QString kResetTimesMessage();
    static QString kDelete();
    static QString kDefaultMessages();
    static QString kResetTitle();
    static QString kResetmessage();
    static QString EMail_Not_Setup();
    static QString Not_Setup_To_Send_Mail();
    static QString EMail_Turned_Off();
    static QString Notifications_Turned_Off();
    static QString Save_And_Close();
    static QString kContinue();

    // ---- the window's operations ----
    void AddMenuHandlers();
    void DialogUserClosed(dlgEmail* dialog);
    void ExportSetup();
    void ExportUserProfiles();
    void LoadEMailSettings();
    // One transaction over the server page, the texts, the recipients and the setup record.
    // On failure the data file and every record the window holds are as before, and the
    // failure is raised again.
    void Save();
    void SaveEmailSettings();

    // Shows a page: selects its segment and sets the page panel to it.
    void ShowPage(int page);
    int currentPage() const;

    // The e-mail setup record that the Messages and EMails pages edit and Save writes.
    std::unique_ptr<gDataFile::clsT_Setup> oSetup;

    // The records the window edits.
    const UserProfilePtr& selectedUserProfile() const { return oSelectedUserProfile; }
    const std::vector<UserProfilePtr>& deletedUserProfiles() const { return aroDeleted; }
    qint64 lastTab() const { return iLastTab; }
    // The recipient of a list row; null for a row outside the list.
    UserProfilePtr profileOfRow(int row) const;

    // ---- frame controls, in the order they are made ----
    ccOKCancel* ccOKCancel1 = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnImport = nullptr;
    QWidget* SegmentedControl1 = nullptr;
    QButtonGroup* segments = nullptr; // the three segments of SegmentedControl1
    QStackedWidget* PagePanel1 = nullptr;
    QWidget* cvsErrors = nullptr;
    QLabel* lblError = nullptr;
    QLabel* Label17 = nullptr;

    // ---- page 0, User Profiles ----
    QToolButton* btnEmailDelete = nullptr;
    QToolButton* btnEmailEdit = nullptr;
    QToolButton* btnEmailAdd = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* chkSunday = nullptr;
    QCheckBox* chkMonday = nullptr;
    QCheckBox* chkTuesday = nullptr;
    QCheckBox* chkWednesday = nullptr;
    QCheckBox* chkThursday = nullptr;
    QCheckBox* chkFriday = nullptr;
    QCheckBox* chkSaturday = nullptr;
    QTimeEdit* tcSundayStart = nullptr;
    QTimeEdit* tcMondayStart = nullptr;
    QTimeEdit* tcTuesdayStart = nullptr;
    QTimeEdit* tcWednesdayStart = nullptr;
    QTimeEdit* tcThursdayStart = nullptr;
    QTimeEdit* tcFridayStart = nullptr;
    QTimeEdit* tcSaturdayStart = nullptr;
    QTimeEdit* tcSundayEnd = nullptr;
    QTimeEdit* tcMondayEnd = nullptr;
    QTimeEdit* tcTuesdayEnd = nullptr;
    QTimeEdit* tcWednesdayEnd = nullptr;
    QTimeEdit* tcThursdayEnd = nullptr;
    QTimeEdit* tcFridayEnd = nullptr;
    QTimeEdit* tcSaturdayEnd = nullptr;
    QToolButton* btnDefaultTimes = nullptr;
    QCheckBox* chkCautionExit = nullptr;
    QCheckBox* chkCautionEnter = nullptr;
    QCheckBox* chkWarningExit = nullptr;
    QCheckBox* chkWarningEnter = nullptr;
    QCheckBox* chkAlarmExit = nullptr;
    QCheckBox* chkAlarmEnter = nullptr;
    QLabel* lblCaution = nullptr;
    QLabel* lblWarning = nullptr;
    AlternatingList* lstEmail = nullptr;
    QLabel* Label12 = nullptr;
    QFrame* Separator1 = nullptr;
    QFrame* Separator3 = nullptr;
    QFrame* Separator4 = nullptr;
    PopupMenuPXR* pmAlarmState = nullptr;
    QLabel* Label16 = nullptr;
    QFrame* Separator2 = nullptr;
    QCheckBox* chkFailureExit = nullptr;
    QCheckBox* chkFailureEnter = nullptr;
    QLabel* Label15 = nullptr;
    QFrame* Separator5 = nullptr;
    QCheckBox* chkTestEmail = nullptr;
    QLabel* Label26 = nullptr;
    QFrame* Separator9 = nullptr;

    // ---- page 1, Messages ----
    QLineEdit* txtSubject = nullptr;
    QPlainTextEdit* txtMessage = nullptr;
    CustomTabPanelTabs* cTabs = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label9 = nullptr;
    QPlainTextEdit* txtShortMessage = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QToolButton* btnDefaultValues = nullptr;

    // ---- page 2, EMails ----
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* st = nullptr;
    QLabel* st1 = nullptr;
    QLineEdit* txtServer = nullptr;
    CNumbersOnly* txtEMailPort = nullptr;
    QLineEdit* txtEMailUserName = nullptr;
    QLineEdit* txtEmailPassword = nullptr;
    PopupMenuPXR* pmEmailAuthentication = nullptr;
    QLabel* Label7 = nullptr;
    QToolButton* bbSendTest = nullptr;
    QLabel* lblConnectionType = nullptr;
    PopupMenuPXR* pmConnectionType = nullptr;
    QCheckBox* cbSecure = nullptr;
    QLineEdit* txtFromAddress = nullptr;
    QLabel* Label8 = nullptr;
    PopupMenuPXR* pmEmail = nullptr;

    // The pages of PagePanel1.
    QWidget* pageUserProfiles = nullptr;
    QWidget* pageMessages = nullptr;
    QWidget* pageEMails = nullptr;

    // ---- handlers (public so that tests drive them as the controls do) ----
    // Frame.
    void ccOKCancel1_OKClicked();
    void ccOKCancel1_CancelClicked();
    void SegmentedControl1_Open();
    void SegmentedControl1_Action(int segment);
    void btnExport_Open();
    void btnImport_Open();
    // The menu row chosen (0 settings, 1 recipients).
    void btnExport_Action(int row);
    void btnImport_Action(int row);

    // User Profiles page.
    void lstEmail_Open();
    void lstEmail_Change();
    // Fills the menu for a contextual click at `position` (list coordinates); false: no menu.
    bool lstEmail_ConstructContextualMenu(QMenu& menu, const QPoint& position);
    void lstEmail_ContextualMenuAction(const QString& entry);
    void chkAlarmEnter_Action();
    void chkAlarmExit_Action();
    void chkWarningEnter_Action();
    void chkWarningExit_Action();
    void chkCautionEnter_Action();
    void chkCautionExit_Action();
    void chkFailureEnter_Action();
    void chkFailureExit_Action();
    void chkTestEmail_Action();
    void pmAlarmState_Open();
    void pmAlarmState_Change();
    // The day check boxes and time controls, by day (0 Sunday to 6 Saturday).
    void chkDay_Action(int day);
    void tcDayStart_ValueChanged(int day);
    void tcDayEnd_ValueChanged(int day);
    void btnDefaultTimes_Action();
    void btnEmailAdd_Action();
    void btnEmailEdit_Action();
    void btnEmailDelete_Action();

    // Messages page.
    void cTabs_Open();
    void cTabs_TabChanged(qint64 index);
    void btnDefaultValues_Action();

    // EMails page.
    void pmEmailAuthentication_Open();
    void pmEmailAuthentication_Change();
    void pmConnectionType_Open();
    void cbSecure_Action();
    void pmEmail_Change();
    void bbSendTest_Action();

    // The day's controls, 0 Sunday to 6 Saturday.
    QCheckBox* dayCheckBox(int day) const;
    QTimeEdit* dayStart(int day) const;
    QTimeEdit* dayEnd(int day) const;

protected:
    // Benchmarks time the private loading and import steps through it.
    friend class winNotifications1Probe;

    void Event_Open();

private:
    // Layout (winNotifications1Layout.cpp).
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void BindHandlers();
    void OpenControls();

    void Init();

    // User Profiles page (winNotifications1Recipients*.cpp).
    void ImportUserProfiles();
    void LoadEmailList();
    void LoadUserProfile();
    void SaveUserProfiles();
    bool Validate_UserProfiles();
    // Writes a check box's value into the selected record when the box is enabled.
    void WriteBack(QCheckBox* control, bool gDataFile::clsT_UserProfile::*field);
    // The list row whose tag is the record; -1 when it has left the list.
    int rowOfProfile(const gDataFile::clsT_UserProfile* profile) const;
    // Appends a row for the record, unselected.
    void AppendRow(const UserProfilePtr& profile);
    // Shows a check's message in the error area.
    void ShowError(const QString& message);

    // Messages page (winNotifications1Messages.cpp).
    void LoadEmailMessages(qint64 index);
    void SaveEmailMessages();
    bool Validate_Messages();
    // Loads the dictionary and underlines misspelt words in both message areas.
    void AttachSpellCheck();

    // EMails page and the window's validation (winNotifications1Smtp.cpp).
    bool Validate();
    // The checks of OK without the e-mail-off question, run before each export: the EMails
    // page's checks when "Enabled" is selected, then Validate_UserProfiles, then
    // Validate_Messages; a failure shows its page and error as OK does.
    bool ValidateForExport();
    // The first failing check of the EMails page, as its message; empty when all pass.
    QString ServerPageError() const;
    // The recipients' check, then the templates'; a failure shows its page.
    bool ValidateRecipientsAndMessages();

    // Settings file (winNotifications1Settings.cpp).
    void ImportSetup();

    // Properties.
    std::vector<UserProfilePtr> aroDeleted;
    qint64 iLastTab = -1;
    itrMain* oMain = nullptr;
    UserProfilePtr oSelectedUserProfile;
    // The dictionary that txtMessage and txtShortMessage share.
    std::shared_ptr<const SpellCheck> oSpellCheck;
    // Whether the user picked a row of pmEmail since the settings were loaded; until then a
    // save keeps both stored e-mail flags, a stored test mode included.
    bool bEMailModePicked = false;
};
