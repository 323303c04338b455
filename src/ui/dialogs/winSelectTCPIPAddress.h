#pragma once

#include "app/shell/WindowMenuWindow.h"

class QLabel;
class QLineEdit;
class ccOKCancel;

// The tunnel address dialog: the address and port of the tunnel's far end. A new window for
// each use; AskForTunnelAddress shows it modally and stores the confirmed values in the
// preferences, which the monitor container reads when it next starts.
class winSelectTCPIPAddress : public WindowMenuWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 384;
    static constexpr int kHeight = 180;

    explicit winSelectTCPIPAddress(QWidget* parent = nullptr);
    ~winSelectTCPIPAddress() override;

    static QString Title();

    // Fills the fields from the preferences, shows the window modally and returns once it has
    // closed: true when OK stored the values.
    bool AskForTunnelAddress();

    // True when the address splits into exactly four parts at its full stops; the parts
    // themselves are not checked.
    static bool HasFourParts(const QString& address);

    bool bSave() const { return mbSave; }
    bool bStartedWithPort() const { return mbStartedWithPort; }

    QLabel* stSerialPort = nullptr;
    QLineEdit* txtAddress = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtPort = nullptr;
    ccOKCancel* ccOKCancel1 = nullptr;

    void ccOKCancel1_OKClicked();
    void ccOKCancel1_CancelClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* mContent = nullptr;
    bool mbSave = false;
    // Never set here: the dialog shares the chooser's Cancel, which always tells the user.
    bool mbStartedWithPort = false;
};
