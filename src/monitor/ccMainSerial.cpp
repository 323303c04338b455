#include "ccMainSerial.h"

#include "app/controls/PopupMenuPXR.h"
#include "core/UnhandledExceptions.h"
#include "core/modGlobals_time.h"
#include "app/shell/App.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "datafile/gDataFile.h"
#include "mail/clsMail.h"
#include "monitor/MailAlarmStateMailer.h"
#include "monitor/MonitorSounds.h"
#include "monitor/QtSoundPlayer.h"
#include "monitor/cSystemSettings.h"
#include "monitor/clsAlarmStateTimers.h"
#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "platform/Clock.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "strings/Localized.h"
#include "strings/SupportAddress.h"
#include "strings/mStrings.h"
#include "ui/main/MonitorWindows.h"
#include "ui/main/ccDataMode.h"
#include "ui/main/ccGraph.h"
#include "ui/main/ccLocation.h"
#include "ui/main/ccLogo.h"
#include "ui/main/ccReport.h"
#include "ui/main/ccSenserStatus.h"
#include "ui/main/ccSettings.h"
#include "ui/main/cvsMode.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShowEvent>

namespace {
// Every settings value, count and history row of this edition is kept under this location.
const QString kNoLocation;

// A missing sound file is written to the error log, without a dialog.
void reportToErrorLog(const QString& line) {
    try {
        PXR_clsBugReporter reporter;
        reporter.sCompanyName = App::CompanyName();
        reporter.sProductName = App::PackageInfo();
        reporter.sEmailAddress = QString::fromLatin1(kSupportEmailAddress);
        reporter.Report(line, QStringLiteral("ccMainSerial"), QString());
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}
} // namespace

ccMainSerial::ccMainSerial(QWidget* parent) : ccMainSerial(Options{}, parent) {
}

ccMainSerial::ccMainSerial(Options options, QWidget* parent) : QWidget(parent), mOptions(std::move(options)) {
    setFocusPolicy(Qt::StrongFocus);
    resize(kDesignWidth, kDesignHeight);

    mUpdateTimer.setInterval(kUpdatePeriodMs);
    mUpdateTimer.setTimerType(Qt::PreciseTimer);
    connect(&mUpdateTimer, &QTimer::timeout, this, [this] {
        try {
            tmrUpdate_Action();
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });

    // Children in the order and at the rectangles of the design.
    mDataMode = new ccDataMode(this);
    place(mDataMode, 730, 8, 170, 65, false, true, true, false);
    mReport = new ccReport(this);
    place(mReport, 10, 73, 708, 205, true, true, true, false);
    mGraph = new ccGraph(this);
    place(mGraph, 10, 278, 490, 296, true, true, true, true);
    mSettings = new ccSettings(this);
    place(mSettings, 500, 278, 230, 296, false, true, true, true);
    mSensorStatus = new ccSenserStatus(this);
    place(mSensorStatus, 730, 278, 170, 190, false, true, true, false);
    mLogo = new ccLogo(this);
    place(mLogo, 730, 464, 170, 110, false, false, true, true);
    mLocation = new ccLocation(this);
    place(mLocation, 10, 8, 720, 65, true, true, true, false);
    mModeIndicator = new cvsMode(this);
    place(mModeIndicator, 730, 74, 170, 203, false, true, true, false);
    txtFocus = new QLineEdit(this);
    place(txtFocus, 68, -108, 80, 22, true, true, false, false);
    txtFocus->installEventFilter(this);

    // The panels that talk back get the container as they open.
    mDataMode->setOMain(this);
    mReport->setOMain(this);
    mReport->SetBackgroundColor(QColor(255, 255, 255));
    mGraph->setOMain(this);
    mSettings->setOMain(this);
    mLogo->setOMain(this);
    mModeIndicator->setOMain(this);

    mMail = std::make_unique<clsMail>();
    mAlarmStateMailer = std::make_unique<MailAlarmStateMailer>(*mMail);
    aroAlarmStateTimers =
        std::make_unique<clsAlarmStateTimers>(*mAlarmStateMailer, [this] { return GetLastStyemMode(); });
    mConnections = std::make_unique<MonitorConnections>(*this, mOptions.connections);
    ISoundPlayer* player = mOptions.soundPlayer;
    if (!player) {
        mOwnedPlayer = std::make_unique<QtSoundPlayer>(QString(), reportToErrorLog);
        player = mOwnedPlayer.get();
    }
    mSounds = std::make_unique<MonitorSounds>(*this, *player);
    connect(mModeIndicator, &cvsMode::MouseDown, this, [this](int x, int y) {
        try {
            mSounds->cvsMode1_MouseDown(x, y);
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });
}

ccMainSerial::~ccMainSerial() {
    mUpdateTimer.stop();
    // The reminders and the links refer back to the container: they go first.
    aroAlarmStateTimers.reset();
    mConnections.reset();
    mSounds.reset();
}

void ccMainSerial::place(QWidget* child, int left, int top, int width, int height, bool lockLeft,
                         bool lockTop, bool lockRight, bool lockBottom) {
    child->setGeometry(left, top, width, height);
    mChildRects.push_back({child, left, top, width, height, lockLeft, lockTop, lockRight, lockBottom});
}

void ccMainSerial::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Locked edges keep their distance to the container's edges; an edge locked on both
    // sides stretches the child.
    const int dx = width() - kDesignWidth;
    const int dy = height() - kDesignHeight;
    for (const ChildRect& r : mChildRects) {
        int left = r.left;
        int w = r.width;
        if (r.lockRight && r.lockLeft)
            w = qMax(0, r.width + dx);
        else if (r.lockRight)
            left = r.left + dx;
        int top = r.top;
        int h = r.height;
        if (r.lockBottom && r.lockTop)
            h = qMax(0, r.height + dy);
        else if (r.lockBottom)
            top = r.top + dy;
        r.child->setGeometry(left, top, w, h);
    }
}

void ccMainSerial::Step(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}

// ---- start-up ----

void ccMainSerial::Initialize(bool) {
    gDataFile::dbLog_Insert(mStrings::System_Settings() + QStringLiteral(" Server Startup"), kNoLocation);
    if (mConnections->serial()) {
        // A mode change the settings refresh decided just before is still in the port's
        // buffer: closing would drop it.
        mConnections->serial()->flush();
        mConnections->serial()->close();
        mConnections->SerialDrop();
        mbSerialPortOpen = false;
    }
    if (mConnections->tunnelConnected())
        mConnections->TunnelDisconnect();

    mSysSettings.reset();
    mSysSettings = std::make_unique<cSystemSettings>(*this);
    // On a first start the settings and the controllers' timers store their defaults as
    // they are read; they go in together.
    const std::unique_ptr<PXR_ActiveRecord::TransactionGuard> defaults =
        cSystemSettings::FirstStartDefaults();
    mSysSettings->LoadPrefs();
    mMail->setOMain(this);
    // The custom output is not touched here: a peer would only see an empty connection, and
    // each announcement opens a connection of its own.

    mdtmNow = Clock::currentDateTime();
    mdtmSensorStartup = modGlobals::MinutesAfter(mdtmNow, mSysSettings->iModeChangeTimer);
    mLocation->SetLocation(mSysSettings->sLocationName);
    mSysSettings->LoadPrefs();
    mbForceDemo = false;
    mDataMode->mDataMode(mSysSettings->iDataMode);

    mbDataIsInsufficient = true;
    // A new start keeps what the sensor last reported (the states start with no report): a
    // failing sensor has not recovered because the settings were confirmed, and forgetting
    // its report would announce the end of System Failure to everyone.

    CreateControllers();
    if (defaults)
        defaults->Commit();
    mSettings->UpdateAlarmSettingsText();
    mSettings->UpdateNotificationSettings();
    mConnections->CustomOutputClose();

    OpenConnection();
    Update(false);
    mbInitialized = true;
    mUpdateTimer.start();
    // The application turned this off at the start of its own start-up, so that the program
    // does not end while no window is open yet.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setQuitOnLastWindowClosed(true);
}

void ccMainSerial::CreateControllers() {
    oCautionController.reset();
    oCautionController = std::make_unique<clsModeControllerCaution>(*this);
    oWarningController.reset();
    oWarningController = std::make_unique<clsModeControllerWarning>(*this);
    oAlarmController.reset();
    oAlarmController = std::make_unique<clsModeController>(kAlarm, *this);
}

void ccMainSerial::OpenConnection() {
    const qint64 method = Preferences::IntegerValue(PreferenceKeys::ConnectionMethod, 0);
    switch (method) {
    case PreferenceKeys::kSerialPort:
        mConnections->SerialInitiaize();
        mConnections->SerialSetPort();
        break;
    case PreferenceKeys::kSimulatorServer:
        mConnections->TCPSimulatorInit();
        break;
    case PreferenceKeys::kTCPTunnel: {
        const quint16 port = MonitorConnections::PortFromPreferences(PreferenceKeys::TunnelPort, 0);
        // Without a usable port (logged by the read) there is nothing to connect to.
        if (port == 0)
            break;
        const QString address = Preferences::StringValue(PreferenceKeys::TunnelAddress, QString());
        mConnections->TunnelConnect(address, port);
        break;
    }
    default:
        break;
    }
}

void ccMainSerial::RefreshSettings(bool) {
    CreateControllers();
    DisplaySystemSettings();
    mGraph->CreateGraph();
    mGraph->update();
    if (mSysSettings)
        mdtmSensorStartup =
            modGlobals::MinutesAfter(Clock::currentDateTime(), mSysSettings->iModeChangeTimer);
    // The mode is decided afresh from the new controllers, as every second: a mode that still
    // holds is not left and entered again (that would tell everyone of an all clear that did
    // not happen), and a real change is the ordinary one, with its exit and entry once each.
    Update(true);
}

void ccMainSerial::tmrUpdate_Action() {
    Update(false);
}

// ---- shut-down ----

void ccMainSerial::Event_Close() {
    if (mbClosed)
        return;
    mbClosed = true;
    mGraph->tmr()->stop();
    mReport->tmr->stop();
    mUpdateTimer.stop();
    mSounds->ClearRepeat();
    aroAlarmStateTimers->StopAll();
    mMail->timer()->stop();
    Step([this] {
        if (mConnections->serial()) {
            mConnections->serial()->flush();
            mConnections->serial()->close();
        }
    });
    mConnections->CloseAll();
    mbSerialPortOpen = false;
    Step([] {
        gDataFile::dbLog_Insert(mStrings::System_Settings() + QStringLiteral(" Server Shutdown"),
                                kNoLocation);
    });
    Step([] {
        if (const auto& close = MonitorWindows::openers().closeAtShutdown)
            close();
    });
    Step([] {
        if (const auto& close = MonitorWindows::openers().closeReportManagers)
            close();
    });
}

// ---- menus ----

bool ccMainSerial::_UtilityCustomTCPIPMessagesSetup_Action() {
    if (const auto& open = MonitorWindows::openers().customOutputSetup)
        open();
    return true;
}

bool ccMainSerial::_UtilityShowSimulatorInstructions_Action() {
    OpenInstructions();
    return true;
}

void ccMainSerial::OpenInstructions() {
    const qint64 mode = mSysSettings ? mSysSettings->GetDataMode() : 0;
    if (const auto& open = MonitorWindows::openers().keyInstructions)
        open(mode);
}

// ---- itrMain ----

QString ccMainSerial::Location() const {
    return kNoLocation;
}
cSystemSettings* ccMainSerial::GetSysSettings() const {
    return mSysSettings.get();
}
void ccMainSerial::ClearRepeat() {
    mSounds->ClearRepeat();
}
clsModeController* ccMainSerial::GetAlarmController() const {
    return oAlarmController.get();
}
clsModeControllerCaution* ccMainSerial::GetCautionController() const {
    return oCautionController.get();
}
clsModeControllerWarning* ccMainSerial::GetWarningController() const {
    return oWarningController.get();
}
int ccMainSerial::GetSensorCommunicationState() const {
    return static_cast<int>(iSensorCommunicationState);
}
int ccMainSerial::GetSensorTestState() const {
    return static_cast<int>(iSensorTestState);
}
int ccMainSerial::Get_SensorBatteryState() const {
    return static_cast<int>(iSensorBatteryState);
}
qint64 ccMainSerial::GetSystemMode() const {
    return (iSystemMode >= -1 && iSystemMode <= 3) ? iSystemMode : kAllClear;
}
int ccMainSerial::GetTimerRepeatMode() const {
    return mSounds->GetTimerRepeatMode();
}
bool ccMainSerial::IsDataIsInsufficient() const {
    return mbDataIsInsufficient;
}
void ccMainSerial::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mbOpened)
        return;
    mbOpened = true;
    emit Open();
    // The chart's time-frame menu holds the focus; the main window still takes the letter
    // keys for the station before any control sees them.
    mGraph->pmTimeFrame()->setFocus();
}

bool ccMainSerial::IsVisible() const {
    return isVisible();
}
QString ccMainSerial::Name() const {
    return mLocation->msLocation();
}
void ccMainSerial::SetVisible(bool visible) {
    if (visible == isVisible())
        return;
    setVisible(visible);
    RefreshWithoutErase();
}
clsMail* ccMainSerial::MailEngine() const {
    return mMail.get();
}
void ccMainSerial::setBForceDemo(bool value) {
    mbForceDemo = value;
}
qint64 ccMainSerial::GetLastStyemMode() const {
    return iLastSystemMode;
}
QString ccMainSerial::sFailureReason() const {
    return msFailureReason;
}
QDateTime ccMainSerial::dtmNow() const {
    return mdtmNow;
}
int ccMainSerial::AlarmStateTimerCount() const {
    return aroAlarmStateTimers->Count();
}

// ---- hosts ----

qint64 ccMainSerial::ModeChangeTimerMinutes() const {
    return mSysSettings ? mSysSettings->iModeChangeTimer : 30;
}
QString ccMainSerial::LocationName() const {
    return mSysSettings ? mSysSettings->sLocationName : QString();
}
qint64 ccMainSerial::DataMode() const {
    return mSysSettings ? mSysSettings->GetDataMode() : 1;
}
bool ccMainSerial::serialPortOpen() const {
    return mbSerialPortOpen;
}
void ccMainSerial::setSerialPortOpen(bool open) {
    mbSerialPortOpen = open;
}
qint64 ccMainSerial::dataMode() const {
    return DataMode();
}
int ccMainSerial::SystemMode() const {
    return static_cast<int>(GetSystemMode());
}
void ccMainSerial::RefreshWithoutErase() {
    update();
}

QString ccMainSerial::Caution_Mode() {
    return Localized(QStringLiteral("ccMainSerial.Caution_Mode"), QStringLiteral("Caution Mode"));
}
QString ccMainSerial::No_Lightning_Detected() {
    return Localized(QStringLiteral("ccMainSerial.No_Lightning_Detected"),
                     QStringLiteral("No Lightning Detected"));
}
QString ccMainSerial::Warning_Mode() {
    return Localized(QStringLiteral("ccMainSerial.Warning_Mode"), QStringLiteral("Warning Mode"));
}
