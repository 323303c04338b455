#pragma once

#include "app/shell/AppServices.h"
#include "mail/IMailHost.h"
#include "monitor/IConnectionsHost.h"
#include "monitor/ISoundsHost.h"
#include "monitor/MonitorConnections.h"
#include "monitor/itrMain.h"

#include <QDateTime>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class MonitorSounds;
class ISoundPlayer;
class MailAlarmStateMailer;
class clsAlarmStateTimers;
class clsMail;
class cSystemSettings;
class clsModeController;
class clsModeControllerCaution;
class clsModeControllerWarning;
class ccDataMode;
class ccReport;
class ccGraph;
class ccLocation;
class ccLogo;
class ccSenserStatus;
class ccSettings;
class cvsMode;
class QLineEdit;

// The monitor container: the working heart of the station. It turns simulator keys into
// sensor messages, decides the station mode once a second, runs the actions of entering and
// leaving each mode, keeps the connections to outside equipment and pushes its state into
// the dashboard panels, which are its children. The main window hosts exactly one.
//
// Everything runs on the main thread. No exception leaves a timer, key or socket handler:
// each entry point hands it to the application's unhandled-exception handling.
class ccMainSerial : public QWidget,
                     public itrMain,
                     public IMailHost,
                     public IConnectionsHost,
                     public ISoundsHost,
                     public IMonitorContainer {
    Q_OBJECT
public:
    // What the container is built with; tests replace the sound player and the connections'
    // options.
    struct Options {
        // Null: the program's own player on the shipped sound files.
        ISoundPlayer* soundPlayer = nullptr;
        MonitorConnections::Options connections;
        // Asked on every mode change with the auto-size setting; null: the application
        // object's RestoreMain when one exists.
        std::function<void(qint64)> restoreMain;
    };

    // Station modes.
    static constexpr qint64 kAllClear = 0;
    static constexpr qint64 kAlarm = 1;
    static constexpr qint64 kWarning = 2;
    static constexpr qint64 kCaution = 3;
    static constexpr qint64 kFailure = -1;

    // A sensor report older than this ages its state.
    static constexpr double kSensorReportSeconds = 7200.0;
    // The update runs once the previous run is more than a second old; a tick that comes a
    // little early still counts, so no second is skipped.
    static constexpr double kUpdateToleranceSeconds = 0.05;
    static constexpr int kUpdatePeriodMs = 1000;
    // A key is accepted one second after the previous accepted one.
    static constexpr double kKeyIntervalSeconds = 1.0;

    // Design size and child rectangles.
    static constexpr int kDesignWidth = 910;
    static constexpr int kDesignHeight = 586;

    explicit ccMainSerial(QWidget* parent = nullptr);
    ccMainSerial(Options options, QWidget* parent);
    ~ccMainSerial() override;

    // ---- itrMain ----
    QString Location() const override;
    cSystemSettings* GetSysSettings() const override;
    void ClearRepeat() override;
    clsModeController* GetAlarmController() const override;
    clsModeControllerCaution* GetCautionController() const override;
    clsModeControllerWarning* GetWarningController() const override;
    int GetSensorCommunicationState() const override;
    qint64 GetSystemMode() const override;
    int GetTimerRepeatMode() const override;
    void Initialize(bool unused) override;
    bool IsDataIsInsufficient() const override;
    bool IsLocal() const override { return true; }
    bool IsVisible() const override;
    QString Name() const override;
    void RefreshSettings(bool unused) override;
    void SetVisible(bool visible) override;
    void Update(bool force) override;
    void UpdateNotificationSettings() override;
    clsMail* MailEngine() const override;
    void OpenInstructions() override;

    // ---- IMonitorContainer ----
    void setBForceDemo(bool value) override;
    bool bForceDemo() const { return mbForceDemo; }
    bool bInitialized() const { return mbInitialized; }

    // ---- keys ----
    // One simulator key; true when it was consumed (swallowed or applied). Never throws: a
    // failure is handed to the application's unhandled-exception handling.
    bool HandleKeyDown(const QString& key) override;
    bool Event_KeyDown(const QString& key);
    bool txtFocus_KeyDown(const QString& key);

    // ---- shut-down: the main window's close runs it ----
    void Event_Close();

    // ---- menu handlers ----
    bool _UtilityCustomTCPIPMessagesSetup_Action();
    bool _UtilityShowSimulatorInstructions_Action();

    // ---- state read by the panels, the e-mail engine and tests ----
    int GetSensorTestState() const override;
    int Get_SensorBatteryState() const override;
    int Get_SensorCommunicationState() const { return GetSensorCommunicationState(); }
    int Get_SensorTestState() const { return GetSensorTestState(); }
    qint64 GetLastStyemMode() const;
    QString sFailureReason() const;
    QDateTime dtmNow() const;
    QDateTime dtmSensorStartup() const { return mdtmSensorStartup; }
    QDateTime dtmLastTimerAction() const { return mdtmLastTimerAction; }
    double dNextAllowableKeyStroke() const { return mdNextAllowableKeyStroke; }
    // The mode setter: runs the leaving and entering actions of a change.
    void setOSystemMode(qint64 mode);
    // Number of alarm-state reminder timers running.
    int AlarmStateTimerCount() const;

    // Seconds left in each mode (asking ends an expired mode) and of the start-up watch.
    double GetAlarmTimeLeft();
    double GetWarningTimeLeft();
    double GetCautionTimeLeft();
    double GetSensorTimeLeft() const;
    double CalcTimeLeft(const QDateTime& from) const;

    // Status push texts.
    QString GetPushNextModeData();
    QString GetPushSensorMode() const;
    QString GetPushModeElapsedTimeData(qint64 unused) const;

    // Children.
    ccDataMode* ccDataMode1() const { return mDataMode; }
    ccReport* ccReport1() const { return mReport; }
    ccGraph* ccGraph1() const { return mGraph; }
    ccLocation* ccLocation1() const { return mLocation; }
    ccSenserStatus* ccSenserStatus1() const { return mSensorStatus; }
    ccSettings* ccSettings1() const { return mSettings; }
    ccLogo* ccLogo1() const { return mLogo; }
    cvsMode* cvsMode1() const { return mModeIndicator; }
    QLineEdit* focusField() const { return txtFocus; }
    clsMail* oMail() const { return mMail.get(); }
    MonitorConnections* connections() const { return mConnections.get(); }
    MonitorSounds* sounds() const { return mSounds.get(); }
    const QTimer& tmrUpdate() const { return mUpdateTimer; }

    // ---- IMailHost ----
    qint64 ModeChangeTimerMinutes() const override;
    QString LocationName() const override;
    qint64 DataMode() const override;
    // ---- IConnectionsHost ----
    bool serialPortOpen() const override;
    void setSerialPortOpen(bool open) override;
    qint64 dataMode() const override;
    // ---- ISoundsHost ----
    int SystemMode() const override;
    void RefreshWithoutErase() override;

    // Texts of the container.
    static QString Caution_Mode();
    static QString No_Lightning_Detected();
    static QString Warning_Mode();

signals:
    // Raised once, when the container first opens (is first shown).
    void Open();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Start-up.
    void OpenConnection();
    void CreateControllers();
    void tmrUpdate_Action();

    // Keys and messages.
    bool ApplyKey(const QString& key);
    void ParseData(const QString& message);
    void SendMessage(const QString& message);
    void SetCommunicationGood();

    // Update cycle.
    void UpdateSensorStatus();
    void UpdateInsufficientDataState();
    void UpdateSystemMode();
    void RestoreMain();

    // Transitions.
    void EnteringAlarm();
    void EnteringWarning();
    void EnteringCaution();
    void EnteringAllClear();
    void EnteringFailure();
    void ExitingAlarm();
    void ExitingWarning();
    void ExitingCaution();
    void ExitingFailure();
    // `change` is a transition row kind of the data file.
    void Announce(int change);
    void RecordTransition(const QString& description);
    void QueueMail(qint64 kind, qint64 mode, qint64 otherMode, const QString& subject = {});
    void FollowAlarmState();
    // The sound of leaving Alarm or Warning by that mode's cleared setting.
    void PlayClearedSound(qint64 mode);
    bool IsTestData() const;

    // Display refresh.
    void DisplaySystemSettings();
    void DisplaySystemDateTime();
    void DisplaySensorStatus();
    void DisplaySystemMode();
    void DisplayLastFlashOccurred();
    void DisplayModeChangeTimers();

    // Runs one step of a larger action; a failure is reported and the action goes on.
    static void Step(const std::function<void()>& step);

    struct ChildRect {
        QWidget* child;
        int left, top, width, height;
        bool lockLeft, lockTop, lockRight, lockBottom;
    };
    void place(QWidget* child, int left, int top, int width, int height, bool lockLeft, bool lockTop,
               bool lockRight, bool lockBottom);

    Options mOptions;
    std::unique_ptr<ISoundPlayer> mOwnedPlayer;

    ccDataMode* mDataMode = nullptr;
    ccReport* mReport = nullptr;
    ccGraph* mGraph = nullptr;
    ccLocation* mLocation = nullptr;
    ccSenserStatus* mSensorStatus = nullptr;
    ccSettings* mSettings = nullptr;
    ccLogo* mLogo = nullptr;
    cvsMode* mModeIndicator = nullptr;
    QLineEdit* txtFocus = nullptr;
    std::vector<ChildRect> mChildRects;

    std::unique_ptr<clsMail> mMail;
    std::unique_ptr<MailAlarmStateMailer> mAlarmStateMailer;
    std::unique_ptr<clsAlarmStateTimers> aroAlarmStateTimers;
    std::unique_ptr<MonitorConnections> mConnections;
    std::unique_ptr<MonitorSounds> mSounds;
    QTimer mUpdateTimer;

    std::unique_ptr<cSystemSettings> mSysSettings;
    std::unique_ptr<clsModeControllerCaution> oCautionController;
    std::unique_ptr<clsModeControllerWarning> oWarningController;
    std::unique_ptr<clsModeController> oAlarmController;

    bool mbDataIsInsufficient = true;
    bool mbForceDemo = false;
    bool mbInitialized = false;
    bool mbSerialPortOpen = false;
    bool mbClosed = false;
    bool mbOpened = false;
    bool mbDeciding = false;
    double mdNextAllowableKeyStroke = 0;
    QDateTime mdtmCheckSensorBattery;
    QDateTime mdtmCheckSensorCommunication;
    QDateTime mdtmCheckSensorTest;
    QDateTime mdtmLastTimerAction;
    QDateTime mdtmNow;
    QDateTime mdtmSensorStartup;
    qint64 iLastSystemMode = 0;
    qint64 iSensorBatteryState = -1;
    qint64 iSensorCommunicationState = -1;
    qint64 iSensorTestState = -1;
    qint64 iSystemMode = 0;
    QString msFailureReason;
};
