/*
 * Lets the user edit the stored tunnel address and port, and writes them back only when both pass
 * their checks. AskForTunnelAddress fills the fields, blocks in the modal loop and returns mbSave,
 * which the OK handler sets just before closing. A refused entry leaves the window open and the
 * preferences untouched.
 */
#include "ui/dialogs/winSelectTCPIPAddress.h"

#include "app/controls/EventGuard.h"
#include "app/controls/ccOKCancel.h"
#include "core/modGlobals_dialogs.h"
#include "app/shell/MenuBar1.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "strings/mStrings.h"
#include "ui/dialogs/ModalLoop.h"
#include "ui/dialogs/PortText.h"
#include "ui/dialogs/winSelectCOMPort.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int kOKCancelLeft = 198;
constexpr int kOKCancelTop = 140;

// Plain text format keeps Qt from reading a caption as markup.
QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
} // namespace

// The fields stay empty here; AskForTunnelAddress fills them just before the window is shown.
winSelectTCPIPAddress::winSelectTCPIPAddress(QWidget* parent) : WindowMenuWindow(parent) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Title());
    MenuBar1::instance().installOn(this);
    mContent = new QWidget(this);
    setCentralWidget(mContent);

    stSerialPort = boldLabel(mStrings::TCPIPAddress(), mContent);
    stSerialPort->setGeometry(20, 15, 156, 20);
    txtAddress = new QLineEdit(mContent);
    txtAddress->setGeometry(188, 14, 182, 22);
    Label1 = boldLabel(winSelectCOMPort::PortCaption(), mContent);
    Label1->setGeometry(20, 78, 46, 20);
    txtPort = new QLineEdit(mContent);
    txtPort->setGeometry(188, 76, 80, 22);
    ccOKCancel1 = new ccOKCancel(mContent);
    ccOKCancel1->setGeometry(kOKCancelLeft, kOKCancelTop, 172, 27);
    // Tab leads from the port to the address, although the address field stands above it.
    setTabOrder(txtPort, txtAddress);
    // The filter moves ccOKCancel1, so it is installed only once that control exists.
    mContent->installEventFilter(this);

    connect(ccOKCancel1, &ccOKCancel::OKClicked, this,
            [this] { EventGuard::run([this] { ccOKCancel1_OKClicked(); }); });
    connect(ccOKCancel1, &ccOKCancel::CancelClicked, this,
            [this] { EventGuard::run([this] { ccOKCancel1_CancelClicked(); }); });

    setMinimumSize(64, 64);
    mContent->setMinimumSize(0, 0);
    // Leaves the content kHeight high below the menu bar, as the fixed button position expects.
    resize(kWidth, kHeight + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
}

winSelectTCPIPAddress::~winSelectTCPIPAddress() = default;

QString winSelectTCPIPAddress::Title() {
    return QStringLiteral("Select TCP/IP Tunnel");
}

// Use a new window for each call: mbSave is not reset here, so a later Cancel relies on its own
// handler to clear an earlier true.
bool winSelectTCPIPAddress::AskForTunnelAddress() {
    txtAddress->setText(Preferences::StringValue(PreferenceKeys::TunnelAddress, QString()));
    // A port stored as no number is no port: the field offers its default, as when none is stored.
    txtPort->setText(QString::number(Preferences::WholeIntegerValue(PreferenceKeys::TunnelPort)
                                         .value_or(PreferenceKeys::kDefaultTunnelPortInDialog)));
    showModalUntilClosed(*this);
    return mbSave;
}

bool winSelectTCPIPAddress::HasFourParts(const QString& address) {
    return address.split(QLatin1Char('.')).size() == 4;
}

// Both checks come before the first write, so the method, address and port change together or not
// at all.
void winSelectTCPIPAddress::ccOKCancel1_OKClicked() {
    if (!HasFourParts(txtAddress->text())) {
        modGlobals::MessageBox(mStrings::AddressNotCorrect(),
                               mStrings::EnsureYouAreUsingPropertyTCPIPAddress());
        return;
    }
    quint16 port = 0;
    if (!PortText::AcceptPort(txtPort->text(), port))
        return;
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kTCPTunnel);
    // Blanks around the address do not alter the number of parts, so they pass the check above and
    // are removed here.
    Preferences::setStringValue(PreferenceKeys::TunnelAddress, txtAddress->text().trimmed());
    Preferences::setIntegerValue(PreferenceKeys::TunnelPort, port);
    mbSave = true;
    close();
}

// Leaves the preferences as they were; the false result is what tells the caller that nothing was
// confirmed.
void winSelectTCPIPAddress::ccOKCancel1_CancelClicked() {
    if (!mbStartedWithPort) {
        mbSave = false;
        modGlobals::MessageBox(mStrings::Serial_Port_Required(), mStrings::Returning_to_Demo_Mode());
    }
    close();
}

// Example: with the content at 424 by 200, the buttons move to 424 - 186 = 238 and 200 - 40 = 160,
// the same 186 and 40 from the corner as at 384 by 180.
bool winSelectTCPIPAddress::eventFilter(QObject* watched, QEvent* event) {
    // The buttons keep their distance from the bottom right corner.
    if (watched == mContent && event->type() == QEvent::Resize)
        ccOKCancel1->move(mContent->width() - (kWidth - kOKCancelLeft),
                          mContent->height() - (kHeight - kOKCancelTop));
    return WindowMenuWindow::eventFilter(watched, event);
}
