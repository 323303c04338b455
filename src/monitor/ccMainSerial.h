#pragma once

#include "app/shell/AppServices.h"
#include "mail/IMailHost.h"
#include "monitor/IConnectionsHost.h"
#include "monitor/ISoundsHost.h"
#include "monitor/itrMain.h"

#include <QDateTime>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class MonitorConnections;
class MonitorSounds;
class ISoundPlayer;
class clsAlarmStateTimers;
class clsMail;
class cSystemSettings;
class clsModeController;
class clsModeControllerCaution;
class clsModeControllerWarning;
class ccDataMode;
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
class ccMainSerial : public QWidget,
                     public itrMain,
                     public IMailHost,
                     public IConnectionsHost,
                     public ISoundsHost,
                     public IMonitorContainer {
    Q_OBJECT
public:
    // What the container is built with; tests replace the sound player.
    struct Options {
        // Null: the program's own player on the shipped sound files.
        ISoundPlayer* soundPlayer = nullptr;
    };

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

    // ---- keys ----
    // One simulator key; true when it was consumed (swallowed or applied).
    bool HandleKeyDown(const QString& key);

    // ---- shut-down: the main window's close runs it ----
    void Event_Close();

    // ---- state read by the panels, the e-mail engine and tests ----
    int GetSensorTestState() const override;
    int Get_SensorBatteryState() const override;
    qint64 GetLastStyemMode() const;
    QString sFailureReason() const;
    QDateTime dtmNow() const;

    // Status push texts.
    QString GetPushNextModeData();
    QString GetPushSensorMode() const;
    QString GetPushModeElapsedTimeData(qint64 unused) const;

    // Children.
    ccDataMode* ccDataMode1() const { return mDataMode; }
    ccLocation* ccLocation1() const { return mLocation; }
    ccSenserStatus* ccSenserStatus1() const { return mSensorStatus; }
    ccSettings* ccSettings1() const { return mSettings; }
    ccLogo* ccLogo1() const { return mLogo; }
    cvsMode* cvsMode1() const { return mModeIndicator; }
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

private:
    ccDataMode* mDataMode = nullptr;
    ccLocation* mLocation = nullptr;
    ccSenserStatus* mSensorStatus = nullptr;
    ccSettings* mSettings = nullptr;
    ccLogo* mLogo = nullptr;
    cvsMode* mModeIndicator = nullptr;
    QLineEdit* txtFocus = nullptr;
    std::unique_ptr<clsMail> mMail;
    std::unique_ptr<MonitorConnections> mConnections;
    std::unique_ptr<MonitorSounds> mSounds;
    QTimer mUpdateTimer;
};
