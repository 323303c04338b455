#pragma once

#include "datafile/clsT_Setup.h"

#include <QColor>
#include <QString>
#include <QWidget>

class BufferedCanvas;
class QLabel;
class SimpleButton;
class itrMain;

// The settings summary: the alarm rule, the network note and the notification state, each
// with a button that opens where it is changed.
//
// The two live texts are worked out afresh on every call (once a second), but a label is
// written only when its text changed, letter case aside, so an unchanged summary never
// redraws.
class ccSettings : public QWidget {
    Q_OBJECT
public:
    explicit ccSettings(QWidget* parent = nullptr);
    ~ccSettings() override;

    itrMain* oMain() const { return moMain; }
    void setOMain(itrMain* main) { moMain = main; }

    // The sentence of the alarm rule, from the host's settings object. Raises
    // NilObjectException without a host or before the host has its settings.
    void UpdateAlarmSettingsText();
    // The e-mail notification state, from the setup row, the host's e-mail engine and the
    // recipients. Errors of the data file reach the caller.
    void UpdateNotificationSettings();
    // The network note as the time of the last communication (empty: never).
    void UpdateNetworkSettings(const QString& lastCommunication);
    // The network note as the number of clients monitoring the station.
    void UpdateSerialNetworkSettings(qint64 clients);
    // Sets the fill of the first divider.
    void SetBackgroundColor(const QColor& colour);

    // The buttons' handlers. Each window is reached through the openers of the windows of
    // other parts; one not installed opens nothing.
    void csbSystemSettings_Action();
    void csbNetworkSettings_Action();
    void csbNotifications_Action();

    QLabel* alarmSettingsLabel() const { return stAlarmSettings; }
    QLabel* networkSettingsLabel() const { return stNetworkSettings; }
    QLabel* notificationsLabel() const { return stNotifications; }
    SimpleButton* systemSettingsButton() const { return csbSystemSettings; }
    SimpleButton* networkSettingsButton() const { return csbNetworkSettings; }
    SimpleButton* notificationsButton() const { return csbNotifications; }

    // ---- the class's texts ----
    static QString Alarm_and_Warning_Ranges();
    static QString Alarm_Mode();
    static QString Alarm_Range();
    static QString Alarm_Warning_and_Caution_Ranges();
    static QString AskForPassword();
    static QString Clients();
    static QString ConnectionInfo();
    static QString flashes_are();
    static QString flash_is();
    static QString NetworkDisabled();
    static QString NetworkNetworkSettings();
    static QString NetworkRefresh();
    static QString NetworkReset();
    static QString NetworkSerialSettings();
    static QString Network_Settings();
    static QString Never();
    static QString NoClientConnections();
    static QString NoNotifications();
    static QString NotificationMSG();
    static QString Notifications();
    static QString NotificationsTurnedOff();
    static QString Refresh();
    static QString Reset();
    static QString System_Settings();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the host's e-mail engine has a usable server in this setup; false without a
    // host or engine.
    bool IsMailServerSetup(const gDataFile::clsT_Setup::ServerSettings& setup) const;

    itrMain* moMain = nullptr;
    // The last texts written by each update, compared without regard to case.
    QString sLastAlarmSettingsText;
    QString sLastNetworkSettingsText;
    QString sLastRecipientMessage;
    QString sLastSerialText;

    // Fill of the two dividers; only the first follows SetBackgroundColor.
    QColor mRectangle1Fill{255, 255, 255};
    QColor mRectangle2Fill{255, 255, 255};

    BufferedCanvas* Canvas1 = nullptr;
    BufferedCanvas* Canvas2 = nullptr;
    BufferedCanvas* Canvas3 = nullptr;
    SimpleButton* csbSystemSettings = nullptr;
    SimpleButton* csbNetworkSettings = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* stAlarmSettings = nullptr;
    QLabel* stNetworkSettings = nullptr;
    QLabel* stNotifications = nullptr;
    SimpleButton* csbNotifications = nullptr;
};
