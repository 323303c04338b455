#include "ui/dialogs/winPrefs.h"

#include "app/controls/CNumbersOnly.h"
#include "app/controls/EventGuard.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/ccOKCancel.h"
#include "app/controls/modGlobals_popup.h"
#include "core/modGlobals_checks.h"
#include "app/shell/App.h"
#include "app/shell/AppServices.h"
#include "monitor/itrMain.h"
#include "platform/gui/PlatformWindow.h"
#include "platform/gui/TextMeasurer.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWindow>

namespace {
// Places in the window's design, in window coordinates; the controls inside the group box
// are placed relative to it.
const QRect kGroupBox(20, 14, 496, 177);
const QRect kConnectVia(33, 50, 150, 20);
const QRect kDataMode(195, 50, 169, 20);
const QRect kTunnelButton(386, 51, 100, 24);
const QRect kCOMPortButton(423, 51, 80, 24);
const QRect kNotice(33, 92, 470, 46);
const QRect kAllowOthers(33, 118, 453, 20);
const QRect kPortCaption(55, 139, 128, 20);
const QRect kPortField(195, 139, 63, 22);
const QRect kAddress(55, 163, 414, 13);
const QRect kOKCancel(344, 214, 172, 27);

constexpr int kPrefsConnectionButtonHeight = 24;
constexpr int kPortFieldLength = 5;
// Text sizes are the pixel sizes of the window's design.
constexpr int kNoticePixelSize = 19;
constexpr int kSmallestNoticePixelSize = 12;
constexpr int kAddressPixelSize = 9;
const QColor kNoticeColour(0, 0, 255);

// The design's size, made smaller where the system's font is wider than the design's, so that
// the notice is never cut off.
QFont fittedNoticeFont(QFont font, const QString& text) {
    font.setBold(true);
    font.setPixelSize(kNoticePixelSize);
    while (font.pixelSize() > kSmallestNoticePixelSize &&
           TextMeasurer::instance().width(font, text) > kNotice.width()) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

QRect inGroup(const QRect& bounds) {
    return bounds.translated(-kGroupBox.topLeft());
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& bounds) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(inGroup(bounds));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

void setBold(QWidget* control) {
    QFont font = control->font();
    font.setBold(true);
    control->setFont(font);
}

QPushButton* makePrefsButton(QWidget* parent, const QString& caption, const QRect& bounds) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(inGroup(bounds));
    // Return belongs to OK.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setVisible(false);
    return button;
}

} // namespace

winPrefs::winPrefs(itrMain* main, QWidget* parent) : WindowMenuWindow(parent), mMain(main) {
    // A controller that is a QObject is watched: the container dies with its main window,
    // which the user may close while this window stays open.
    mMainObject = dynamic_cast<QObject*>(main);
    mMainWatched = !mMainObject.isNull();
    setAttribute(Qt::WA_DeleteOnClose);
    // The station ends with its main window; this window never keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    CreateControls();
    BindHandlers();
    ConnectionButton_Open(pbCOMPort);
    ConnectionButton_Open(pbTunnel);
    stIPAddress_Open();
    SetupDataModePopup();
    Load();
    if (auto* container = dynamic_cast<QWidget*>(main))
        PlaceOver(container->window());
    show();
}

winPrefs::~winPrefs() = default;

itrMain* winPrefs::oMain() const {
    if (mMainWatched && mMainObject.isNull())
        return nullptr;
    return mMain;
}

void winPrefs::CreateControls() {
    setWindowTitle(App::Prefs());
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);
    auto* content = new QWidget(this);
    content->setAutoFillBackground(true);
    QPalette white = content->palette();
    white.setColor(QPalette::Window, Qt::white);
    content->setPalette(white);
    setCentralWidget(content);

    GroupBox1 = new QGroupBox(Local_Settings(), content);
    GroupBox1->setGeometry(kGroupBox);

    StaticText3 = makeLabel(GroupBox1, Connect_Via(), kConnectVia);
    setBold(StaticText3);
    cbDataMode = new PopupMenuPXR(GroupBox1);
    cbDataMode->setGeometry(inGroup(kDataMode));
    pbTunnel = makePrefsButton(GroupBox1, mStrings::Setup(), kTunnelButton);
    pbCOMPort = makePrefsButton(GroupBox1, mStrings::COM_Port(), kCOMPortButton);

    Label1 = makeLabel(GroupBox1, mStrings::Networking_Not_Enabled_i(), kNotice);
    // One line at the top of its place: the check box below overlaps the rest of it.
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(fittedNoticeFont(Label1->font(), Label1->text()));
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, kNoticeColour);
    Label1->setPalette(blue);

    cbAllowOthersToMonitor = new QCheckBox(AllowOthersToMonitor(), GroupBox1);
    cbAllowOthersToMonitor->setGeometry(inGroup(kAllowOthers));
    setBold(cbAllowOthersToMonitor);
    cbAllowOthersToMonitor->setChecked(false);
    cbAllowOthersToMonitor->setEnabled(false);

    stSerialPort1 = makeLabel(GroupBox1, CommPort(), kPortCaption);
    stSerialPort1->setEnabled(false);
    txtCommPort = new CNumbersOnly(GroupBox1);
    txtCommPort->setGeometry(inGroup(kPortField));
    txtCommPort->setMaxLength(kPortFieldLength);
    txtCommPort->setEnabled(false);

    stIPAddress = makeLabel(GroupBox1, QString(), kAddress);
    QFont addressFont = stIPAddress->font();
    addressFont.setPixelSize(kAddressPixelSize);
    stIPAddress->setFont(addressFont);
    stIPAddress->setEnabled(false);

    ccOKCancel1 = new ccOKCancel(content);
    ccOKCancel1->setGeometry(kOKCancel);

    setTabOrder(txtCommPort, cbAllowOthersToMonitor);
    setTabOrder(cbAllowOthersToMonitor, pbCOMPort);
    setTabOrder(pbCOMPort, cbDataMode);
    setTabOrder(cbDataMode, pbTunnel);
    setTabOrder(pbTunnel, ccOKCancel1->pbLeft());
    setTabOrder(ccOKCancel1->pbLeft(), ccOKCancel1->pbRight());
}

void winPrefs::BindHandlers() {
    // Every handler is an event entry point: what it raises goes to the application's
    // unhandled-exception handling.
    const auto guarded = [this](void (winPrefs::*handler)()) {
        return [this, handler] {
            EventGuard::run([this, handler] { (this->*handler)(); });
        };
    };
    connect(cbDataMode, &QComboBox::currentIndexChanged, this, guarded(&winPrefs::cbDataMode_Change));
    connect(pbCOMPort, &QPushButton::clicked, this, guarded(&winPrefs::pbCOMPort_Action));
    connect(pbTunnel, &QPushButton::clicked, this, guarded(&winPrefs::pbTunnel_Action));
    connect(ccOKCancel1, &ccOKCancel::OKClicked, this, guarded(&winPrefs::ccOKCancel1_OKClicked));
    connect(ccOKCancel1, &ccOKCancel::CancelClicked, this, guarded(&winPrefs::ccOKCancel1_CancelClicked));
}

void winPrefs::ConnectionButton_Open(QPushButton* button) {
    button->resize(button->width(), kPrefsConnectionButtonHeight);
}

void winPrefs::stIPAddress_Open() {
    // Set once: the label is not refreshed while the window stays open.
    stIPAddress->setText(AddressText(modGlobals::GetTCPIPAddress()));
}

QString winPrefs::AddressText(const QString& address) {
    if (address.isEmpty())
        return TCPIPAddress() + QStringLiteral("  ** No Active Network Interface **");
    return TCPIPAddress() + QStringLiteral("  ") + address;
}

void winPrefs::SetupDataModePopup() {
    {
        // Emptying the popup is no choice of a data mode.
        const QSignalBlocker quiet(cbDataMode);
        cbDataMode->clear();
    }
    modGlobals::AddRowAndTag(cbDataMode, mStrings::Demo(), kDemo);
    modGlobals::AddRowAndTag(cbDataMode, mStrings::Simulation(), kSimulation);
    modGlobals::AddRowAndTag(cbDataMode, mStrings::TCPIP_Tunnel(), kTunnel);
}

void winPrefs::PlaceOver(QWidget* main) {
    if (!main || main == this)
        return;
    move(main->frameGeometry().center() - rect().center());
    // The window system keeps a transient in front of its main window, which is what makes
    // this window float over the station; the link ends by itself when the main window goes.
    winId();
    if (QWindow* handle = windowHandle(); handle && main->windowHandle())
        handle->setTransientParent(main->windowHandle());
}

winPrefs* winPrefs::openInstance() {
    for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
        if (auto* prefs = qobject_cast<winPrefs*>(window))
            return prefs;
    }
    return nullptr;
}

winPrefs* winPrefs::instance(IMonitorContainer* controller) {
    if (winPrefs* open = openInstance()) {
        PlatformWindow::bringToFront(open);
        return open;
    }
    // No parent: the window must outlive a main window closed while it is open.
    auto* window = new winPrefs(dynamic_cast<itrMain*>(controller));
    window->raise();
    window->activateWindow();
    return window;
}

QString winPrefs::Local_Settings() {
    return Localized(QStringLiteral("winPrefs.Local_Settings"), QStringLiteral("Local Settings"));
}
QString winPrefs::Connect_Via() {
    return Localized(QStringLiteral("winPrefs.Connect_Via"), QStringLiteral("Connect Via:"));
}
QString winPrefs::AllowOthersToMonitor() {
    return Localized(QStringLiteral("winPrefs.AllowOthersToMonitor"),
                     QStringLiteral("Allow Others To Monitor Us"));
}
QString winPrefs::CommPort() {
    return Localized(QStringLiteral("winPrefs.CommPort"), QStringLiteral("Network Port:"));
}
QString winPrefs::TCPIPAddress() {
    return Localized(QStringLiteral("winPrefs.TCPIPAddress"), QStringLiteral("TCP/IP Address:"));
}
