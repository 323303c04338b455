/*
 * Builds the list of output connections from the ports the system reports, lets the user pick one
 * and writes the pick to the preferences. Fill turns the stored connection method and port name
 * into a selected row, and the row's change handler then sets the port field and the messages to
 * match. OK writes the settings of the chosen row and only then sets mbSave, which AskForCOMPort
 * returns once the modal loop ends. Fill must run before the handlers mean anything, because it
 * sets the row that separates the TCP choice from the serial ones.
 */
#include "ui/dialogs/winSelectCOMPort.h"

#include "app/controls/EventGuard.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/ccOKCancel.h"
#include "core/modGlobals_checks.h"
#include "core/modGlobals_dialogs.h"
#include "app/shell/AppServices.h"
#include "app/shell/MenuBar1.h"
#include "monitor/IConnectionsHost.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"
#include "ui/dialogs/ModalLoop.h"
#include "ui/dialogs/PortText.h"
#include "ui/dialogs/SerialPortList.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
// The buttons' place when the content measures kWidth by kHeight. The constructor and the resize
// filter both rely on it, so the buttons do not jump at the first resize.
constexpr int kPortOKCancelLeft = 173;
constexpr int kPortOKCancelTop = 140;

// The hook lives in a function-local static, so it is constructed at first use and does not depend
// on the initialization order of other files.
std::function<void()>& beepHook() {
    static std::function<void()> hook;
    return hook;
}

void beep() {
    if (const auto& hook = beepHook())
        hook();
    else
        QApplication::beep();
}

// Text sizes are the pixel sizes of the window's design.
QLabel* label(const QString& text, QWidget* parent, int pixelSize = 0, bool bold = false) {
    // A pixelSize of 0 keeps the widget's default size. Plain text format makes a port path or
    // message appear literally, even if it contains something Qt would take for markup.
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont font = l->font();
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    l->setFont(font);
    return l;
}
} // namespace

// Makes and wires the controls but reads no preferences, so a window that is not yet filled has no
// rows. The handlers are connected here, before Fill adds rows, which is why Fill has to silence
// the popup while it works.
winSelectCOMPort::winSelectCOMPort(QWidget* parent) : WindowMenuWindow(parent) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Title());
    MenuBar1::instance().installOn(this);
    mContent = new QWidget(this);
    setCentralWidget(mContent);

    stSerialPort = label(Connection(), mContent, 0, true);
    stSerialPort->setGeometry(20, 15, 110, 20);
    pmSerialPort = new PopupMenuPXR(mContent);
    pmSerialPort->setGeometry(137, 14, 196, 20);
    lblPortCount = label(QString(), mContent, 9);
    lblPortCount->setGeometry(137, 37, 196, 20);
    lblMessage = label(QString(), mContent, 11);
    lblMessage->setWordWrap(true);
    lblMessage->setGeometry(20, 60, 313, 28);
    Label1 = label(PortCaption(), mContent, 0, true);
    Label1->setGeometry(137, 92, 46, 20);
    Label1->setEnabled(false);
    txtPort = new QLineEdit(mContent);
    txtPort->setGeometry(195, 90, 80, 22);
    txtPort->setEnabled(false);
    lblTCPMessage = label(QString(), mContent, 11);
    lblTCPMessage->setAlignment(Qt::AlignCenter);
    lblTCPMessage->setGeometry(20, 110, 325, 20);
    ccOKCancel1 = new ccOKCancel(mContent);
    ccOKCancel1->setGeometry(kPortOKCancelLeft, kPortOKCancelTop, 172, 27);
    setTabOrder(pmSerialPort, txtPort);
    // Installed after ccOKCancel1 exists, since the filter moves that control on each resize of
    // the content.
    mContent->installEventFilter(this);

    connect(pmSerialPort, &QComboBox::currentIndexChanged, this,
            [this] { EventGuard::run([this] { pmSerialPort_Change(); }); });
    connect(ccOKCancel1, &ccOKCancel::OKClicked, this,
            [this] { EventGuard::run([this] { ccOKCancel1_OKClicked(); }); });
    connect(ccOKCancel1, &ccOKCancel::CancelClicked, this,
            [this] { EventGuard::run([this] { ccOKCancel1_CancelClicked(); }); });

    setMinimumSize(64, 64);
    // The menu bar's height is added on top so that the content itself gets kHeight, the height
    // the fixed positions above assume.
    resize(kWidth, kHeight + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
}

winSelectCOMPort::~winSelectCOMPort() = default;

QString winSelectCOMPort::Title() {
    return QStringLiteral("Select Communications Protocol");
}
QString winSelectCOMPort::Connection() {
    return Localized(QStringLiteral("winSelectCOMPort.Connection"), QStringLiteral("Connection"));
}
QString winSelectCOMPort::MSG_Serial() {
    return Localized(QStringLiteral("winSelectCOMPort.MSG_Serial"),
                     QStringLiteral("Simulated data is sent via fiber-optic to the Lightning Data Receiver"));
}
QString winSelectCOMPort::Msg_TCP() {
    return Localized(QStringLiteral("winSelectCOMPort.Msg_TCP"),
                     QStringLiteral("Simulated data is sent via LAN to a Fulgara Server"));
}
QString winSelectCOMPort::PortCaption() {
    return QStringLiteral("Port");
}
QString winSelectCOMPort::TCPConnectionRow() {
    return QStringLiteral("TCP Connection");
}

void winSelectCOMPort::setBeep(std::function<void()> hook) {
    beepHook() = std::move(hook);
}

// Compares the saved name with the whole path and then with its last part: "/dev/ttyUSB0" matches
// both "/dev/ttyusb0" and "ttyUSB0". An empty saved name matches nothing, so a first run
// preselects no port.
bool winSelectCOMPort::SameSerialPort(const QString& path, const QString& saved) {
    if (saved.isEmpty())
        return false;
    return path.compare(saved, Qt::CaseInsensitive) == 0 ||
           QFileInfo(path).fileName().compare(saved, Qt::CaseInsensitive) == 0;
}

// Tells only that some main window's link has a port open, not which one; Fill takes it to be the
// saved port. Windows that are no main window, or whose serial control is no connections host, are
// passed over.
bool winSelectCOMPort::LinkPortOpen() {
    for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
        auto* main = dynamic_cast<IMainWindow*>(window);
        if (!main)
            continue;
        if (auto* host = dynamic_cast<IConnectionsHost*>(main->ccMainSerial1());
            host && host->serialPortOpen())
            return true;
    }
    return false;
}

// mbSave starts false and nothing here resets it after an OK, so the result is only meaningful for
// the first use of a window object.
bool winSelectCOMPort::AskForCOMPort() {
    Fill();
    showModalUntilClosed(*this);
    return mbSave;
}

void winSelectCOMPort::Fill() {
    const qint64 method = Preferences::IntegerValue(PreferenceKeys::ConnectionMethod, 0);
    const QString saved = Preferences::StringValue(PreferenceKeys::SerialPortName, QString());
    SerialPortList& list = SerialPortList::installed();
    const bool linkOpen = LinkPortOpen();

    int preselect = -1;
    {
        // Rows are added silently: a popup selects its first row by itself, and the change
        // handler runs once, for the row really chosen below.
        const QSignalBlocker quiet(pmSerialPort);
        pmSerialPort->clear();
        for (const QString& path : list.ports()) {
            const bool isSaved = SameSerialPort(path, saved);
            // The saved port skips the availability test while the station's link is open. Every
            // other port has to pass it to be listed.
            if (!(isSaved && linkOpen) && !list.isAvailable(path))
                continue;
            pmSerialPort->addItem(path, path);
            // The first match wins, as a bare saved name can match more than one path. Finding it
            // also marks the window as started with a port, which silences the notice on Cancel.
            if (method == PreferenceKeys::kSerialPort && isSaved && preselect < 0) {
                preselect = pmSerialPort->count() - 1;
                mbStartedWithPort = true;
            }
        }
        // Counted before the separator and the TCP row go in, so the number covers serial ports
        // only.
        lblPortCount->setText(
            QStringLiteral("%1 %2").arg(pmSerialPort->count()).arg(mStrings::ports_available()));
        // The separator takes up a row of its own: with two ports they are rows 0 and 1, the
        // separator is row 2 and mTcpRow becomes 3.
        pmSerialPort->insertSeparator(pmSerialPort->count());
        pmSerialPort->addItem(TCPConnectionRow());
        mTcpRow = pmSerialPort->count() - 1;
        // With the selection cleared, choosing row 0 below still counts as a change and runs the
        // handler. If nothing is preselected, the popup stays at -1 and OK refuses.
        pmSerialPort->setCurrentIndex(-1);
    }
    if (method == PreferenceKeys::kSimulatorServer)
        preselect = mTcpRow;
    // The port the station uses: one stored as no number gives way to the default there too.
    txtPort->setText(QString::number(
        Preferences::WholeIntegerValue(PreferenceKeys::SIMPORT).value_or(PreferenceKeys::kDefaultSIMPORT)));
    if (preselect >= 0) {
        pmSerialPort->setCurrentIndex(preselect);
    } else if (method == PreferenceKeys::kSerialPort && !saved.isEmpty()) {
        // The saved port is gone (or no longer opens): say so rather than only leave it out.
        lblMessage->setText(saved + QLatin1Char(' ') + mStrings::is_NOT_available());
    }
}

void winSelectCOMPort::pmSerialPort_Change() {
    // Before Fill both values are -1 and would compare equal; the second test keeps that from
    // passing as the TCP row.
    if (pmSerialPort->currentIndex() == mTcpRow && mTcpRow >= 0) {
        txtPort->setEnabled(true);
        Label1->setEnabled(true);
        lblTCPMessage->setText(mStrings::TCPIPAddress() + QStringLiteral("  ") +
                               modGlobals::GetTCPIPAddress());
        lblMessage->setText(Msg_TCP());
        return;
    }
    txtPort->setEnabled(false);
    Label1->setEnabled(false);
    lblTCPMessage->clear();
    // Also replaces the "not available" text that Fill may have left, once the user picks a serial
    // port.
    lblMessage->setText(MSG_Serial());
}

// Each early return leaves the window open with no preference written, so the user can correct the
// choice or cancel.
void winSelectCOMPort::ccOKCancel1_OKClicked() {
    const int row = pmSerialPort->currentIndex();
    if (row < 0) {
        beep();
        return;
    }
    if (row == mTcpRow) {
        quint16 port = 0;
        if (!PortText::AcceptPort(txtPort->text(), port))
            return;
        // Only the settings of the chosen kind are written. The serial port name survives a switch
        // to TCP, and SIMPORT survives a switch to a serial port; ConnectionMethod decides which
        // one counts.
        Preferences::setIntegerValue(PreferenceKeys::SIMPORT, port);
        Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSimulatorServer);
    } else if (!StoreSerialPort(pmSerialPort->itemData(row).toString())) {
        return;
    }
    mbSave = true;
    close();
}

// Looks the port up again before writing anything; false tells the OK handler to stay open. The
// full device path is stored, so confirming also replaces a bare name from older preferences.
bool winSelectCOMPort::StoreSerialPort(const QString& path) {
    // Unplugged since the list was made: storing it would only fail at the next start.
    if (modGlobals::FindSerialPort(path).isEmpty()) {
        modGlobals::MessageBox(mStrings::Serial_Port_Required(),
                               path + QLatin1Char(' ') + mStrings::is_NOT_available());
        return false;
    }
    Preferences::setStringValue(PreferenceKeys::SerialPortName, path);
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
    return true;
}

// Writes no preferences. The notice appears unless Fill found the saved serial port in the list,
// so it also appears when the stored method is the simulator server.
void winSelectCOMPort::ccOKCancel1_CancelClicked() {
    if (!mbStartedWithPort) {
        mbSave = false;
        modGlobals::MessageBox(mStrings::Serial_Port_Required(), mStrings::Returning_to_Demo_Mode());
    }
    close();
}

// Example: at the design size of 359 by 180 the buttons sit at 173, 140; with the content at 400
// by 200 they move to 400 - 186 = 214 and 200 - 40 = 160. The event still goes on to the base
// class.
bool winSelectCOMPort::eventFilter(QObject* watched, QEvent* event) {
    // The buttons keep their distance from the bottom right corner.
    if (watched == mContent && event->type() == QEvent::Resize)
        ccOKCancel1->move(mContent->width() - (kWidth - kPortOKCancelLeft),
                          mContent->height() - (kHeight - kPortOKCancelTop));
    return WindowMenuWindow::eventFilter(watched, event);
}
