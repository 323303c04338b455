#include "ccMainSerial.h"

#include "mail/clsMail.h"
#include "monitor/MonitorConnections.h"
#include "monitor/MonitorSounds.h"
#include "ui/main/ccDataMode.h"
#include "ui/main/ccLocation.h"
#include "ui/main/ccLogo.h"
#include "ui/main/ccSenserStatus.h"
#include "ui/main/ccSettings.h"
#include "ui/main/cvsMode.h"

#include <QLineEdit>

ccMainSerial::ccMainSerial(QWidget* parent) : ccMainSerial(Options{}, parent) {}

ccMainSerial::ccMainSerial(Options, QWidget* parent) : QWidget(parent) {
    resize(910, 586);
    mDataMode = new ccDataMode(this);
    mDataMode->setGeometry(730, 8, 170, 65);
    mSettings = new ccSettings(this);
    mSettings->setGeometry(500, 278, 230, 296);
    mSensorStatus = new ccSenserStatus(this);
    mSensorStatus->setGeometry(730, 278, 170, 190);
    mLogo = new ccLogo(this);
    mLogo->setGeometry(730, 464, 170, 110);
    mLocation = new ccLocation(this);
    mLocation->setGeometry(10, 8, 720, 65);
    mModeIndicator = new cvsMode(this);
    mModeIndicator->setGeometry(730, 74, 170, 203);
    txtFocus = new QLineEdit(this);
    txtFocus->setGeometry(68, -108, 80, 22);
}

ccMainSerial::~ccMainSerial() = default;

QString ccMainSerial::Location() const { return {}; }
cSystemSettings* ccMainSerial::GetSysSettings() const { return nullptr; }
void ccMainSerial::ClearRepeat() {}
clsModeController* ccMainSerial::GetAlarmController() const { return nullptr; }
clsModeControllerCaution* ccMainSerial::GetCautionController() const { return nullptr; }
clsModeControllerWarning* ccMainSerial::GetWarningController() const { return nullptr; }
int ccMainSerial::GetSensorCommunicationState() const { return -1; }
qint64 ccMainSerial::GetSystemMode() const { return 0; }
int ccMainSerial::GetTimerRepeatMode() const { return 0; }
void ccMainSerial::Initialize(bool) {}
bool ccMainSerial::IsDataIsInsufficient() const { return true; }
bool ccMainSerial::IsVisible() const { return isVisible(); }
QString ccMainSerial::Name() const { return {}; }
void ccMainSerial::RefreshSettings(bool) {}
void ccMainSerial::SetVisible(bool) {}
void ccMainSerial::Update(bool) {}
void ccMainSerial::UpdateNotificationSettings() {}
clsMail* ccMainSerial::MailEngine() const { return mMail.get(); }
void ccMainSerial::OpenInstructions() {}
void ccMainSerial::setBForceDemo(bool) {}
bool ccMainSerial::HandleKeyDown(const QString&) { return false; }
void ccMainSerial::Event_Close() {}
int ccMainSerial::GetSensorTestState() const { return -1; }
int ccMainSerial::Get_SensorBatteryState() const { return -1; }
qint64 ccMainSerial::GetLastStyemMode() const { return 0; }
QString ccMainSerial::sFailureReason() const { return {}; }
QDateTime ccMainSerial::dtmNow() const { return {}; }
QString ccMainSerial::GetPushNextModeData() { return {}; }
QString ccMainSerial::GetPushSensorMode() const { return {}; }
QString ccMainSerial::GetPushModeElapsedTimeData(qint64) const { return {}; }
qint64 ccMainSerial::ModeChangeTimerMinutes() const { return 30; }
QString ccMainSerial::LocationName() const { return {}; }
qint64 ccMainSerial::DataMode() const { return 1; }
bool ccMainSerial::serialPortOpen() const { return false; }
void ccMainSerial::setSerialPortOpen(bool) {}
qint64 ccMainSerial::dataMode() const { return 1; }
int ccMainSerial::SystemMode() const { return 0; }
void ccMainSerial::RefreshWithoutErase() {}
