#pragma once

#include "app/shell/WindowMenuWindow.h"

#include <functional>

class QLabel;
class QLineEdit;
class PopupMenuPXR;
class ccOKCancel;

// The output connection chooser: where the simulator sends its sensor messages, one of the
// serial ports or the simulator output server with its port. A new window for each use;
// AskForCOMPort shows it modally and stores the confirmed choice in the preferences, which the
// monitor container reads when it next starts. Serial ports are shown and stored by device path.
class winSelectCOMPort : public WindowMenuWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 359;
    static constexpr int kHeight = 180;

    explicit winSelectCOMPort(QWidget* parent = nullptr);
    ~winSelectCOMPort() override;

    static QString Title();
    static QString Connection();
    static QString MSG_Serial();
    static QString Msg_TCP();
    static QString TCPConnectionRow();
    static QString PortCaption();

    // Fills the window from the preferences, shows it modally and returns once it has closed:
    // true when OK stored the choice.
    bool AskForCOMPort();
    // The filling part of AskForCOMPort, without showing the window.
    void Fill();

    // Whether a saved port name stands for the listed path: the path itself or its bare name
    // ("ttyUSB0" of older preferences), letter case ignored.
    static bool SameSerialPort(const QString& path, const QString& saved);

    // The sound made when OK has nothing to store; tests count it. Empty: the system beep.
    static void setBeep(std::function<void()> beep);

    bool bSave() const { return mbSave; }
    bool bStartedWithPort() const { return mbStartedWithPort; }
    // The row of "TCP Connection"; -1 before the window is filled.
    int tcpRow() const { return mTcpRow; }

    QLabel* stSerialPort = nullptr;
    PopupMenuPXR* pmSerialPort = nullptr;
    QLabel* lblPortCount = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtPort = nullptr;
    QLabel* lblTCPMessage = nullptr;
    ccOKCancel* ccOKCancel1 = nullptr;

    void pmSerialPort_Change();
    void ccOKCancel1_OKClicked();
    void ccOKCancel1_CancelClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the station's own serial link holds a port open: that port cannot pass the
    // availability test, but it is in use by this program, not gone.
    static bool LinkPortOpen();
    bool StoreSerialPort(const QString& path);

    QWidget* mContent = nullptr;
    int mTcpRow = -1;
    bool mbSave = false;
    bool mbStartedWithPort = false;
};
