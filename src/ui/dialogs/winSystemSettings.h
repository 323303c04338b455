#pragma once

#include "app/shell/WindowMenuWindow.h"

#include <QString>

class QCloseEvent;
class QColor;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class PopupMenuPXR;
class ccOKCancel;
class cSystemSettings;
class itrMain;

// The system settings dialog: shows the station's settings held by the monitor container's
// settings object, restores their defaults, and on OK logs each change, stores the settings
// and has the station start again with them. A floating window shown modeless; each opening
// builds a new one, which deletes itself when closed.
//
// The dialog keeps no copy of the settings: the controls are the edited state, and the
// settings object is asked of the container afresh at every use.
class winSystemSettings : public WindowMenuWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 850;
    static constexpr int kHeight = 350;
    static constexpr int kLocationNameLimit = 50;

    // Builds the controls, fills the data-mode popup, loads the settings and shows the
    // window; returns without waiting for it to close. `main` must outlive the window.
    explicit winSystemSettings(itrMain& main, QWidget* parent = nullptr);
    ~winSystemSettings() override;

    // Copies the settings object's fields into the controls.
    void Load();
    // OK: logs and stores every setting in one transaction, then refreshes the station and
    // closes. A failure to store leaves the data file and the settings object as they were,
    // tells the user and keeps the dialog open.
    void Save();

    // The controls, in the order they are made.
    QFrame* RoundRectangle1 = nullptr;
    QFrame* Rectangle1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* txtLocationName = nullptr;
    QLabel* StaticText20 = nullptr;
    PopupMenuPXR* pmDistanceUnit = nullptr;
    QComboBox* cbDataRepeat = nullptr;
    QLabel* StaticText21 = nullptr;
    QPushButton* pbSerialSetup = nullptr;
    QFrame* RoundRectangle2 = nullptr;
    QFrame* Rectangle2 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText8 = nullptr;
    QLabel* StaticText9 = nullptr;
    PopupMenuPXR* cbModeChangeTimer = nullptr;
    PopupMenuPXR* cbAlarmModeThreshold = nullptr;
    PopupMenuPXR* cbAlarmRangeSetting = nullptr;
    QFrame* RoundRectangle3 = nullptr;
    QFrame* Rectangle4 = nullptr;
    QLabel* StaticText10 = nullptr;
    QLabel* StaticText11 = nullptr;
    QLabel* StaticText12 = nullptr;
    QLabel* StaticText13 = nullptr;
    QLabel* stWarningActiveLbl = nullptr;
    QLabel* stWarningClearedLbl = nullptr;
    QLabel* stCautionActiveLbl = nullptr;
    QLabel* stCautionClearedLbl = nullptr;
    QLabel* StaticText18 = nullptr;
    QLabel* StaticText19 = nullptr;
    PopupMenuPXR* cbSystemFailureAlert = nullptr;
    PopupMenuPXR* cbAlarmModeActive = nullptr;
    PopupMenuPXR* cbAlarmModeCleared = nullptr;
    PopupMenuPXR* cbWarningModeActive = nullptr;
    PopupMenuPXR* cbWarningModeCleared = nullptr;
    PopupMenuPXR* cbCautionModeActive = nullptr;
    PopupMenuPXR* cbCautionModeCleared = nullptr;
    PopupMenuPXR* cbLightningAlert = nullptr;
    PopupMenuPXR* chkAutoSize = nullptr;
    QPushButton* pbRestoreDefaults = nullptr;
    ccOKCancel* ccOKCancel1 = nullptr;
    QLabel* stUpTime = nullptr;
    QPushButton* pbTunnel = nullptr;
    PopupMenuPXR* cbDataMode = nullptr;
    QLabel* StaticText3 = nullptr;
    QPushButton* pbCOMPort = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- layout and texts ----
    void CreateControls();
    static void SetGroupFill(QFrame* group, const QColor& fill);
    void BindHandlers();
    // Raises each control's open event, as the window's construction does, so that the
    // popups hold their final rows before anything is loaded.
    void OpenControls();
    void pmDistanceUnit_Open();
    void cbDataRepeat_Open();
    void cbModeChangeTimer_Open();
    void cbAlarmRangeSetting_Open();
    void cbSystemFailureAlert_Open();
    // The shared open behaviour of the six mode-sound popups.
    void FillModeSoundPopup(QComboBox* popup);
    void cbLightningAlert_Open();
    void chkAutoSize_Open();
    void stUpTime_Open();
    void ConnectionButton_Open(QPushButton* button);
    void ccOKCancel1_OKClicked();
    void ccOKCancel1_CancelClicked();

    // ---- opening, loading and defaults ----
    void SetupDataModePopup();
    void RestoreDefaults();
    void pbRestoreDefaults_Action();
    void Event_Close();
    // Selects every row whose text is the number, the last one winning.
    static void SelectEveryRowOf(QComboBox* popup, qint64 number);

    // ---- data mode, connection and dependent controls ----
    void cbAlarmRangeSetting_Change();
    void cbDataRepeat_Change();
    void pbSerialSetup_Action();
    void cbDataMode_Change();
    void pbCOMPort_Action();
    void pbTunnel_Action();

    // ---- saving ----
    // Steps up to the commit; raises when the data file refuses a write.
    void LogAndStoreChanges();
    QString RowPrefix() const;

    // The container's settings object now; raises NilObjectException when it has none.
    cSystemSettings& Settings() const;

    itrMain& oMain;
};

// Makes the settings panel's button open this dialog. Called once at start-up.
void installSystemSettingsOpener();
