#pragma once

#include "app/shell/WindowMenuWindow.h"

#include <QPointer>
#include <QString>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QPushButton;
class CNumbersOnly;
class IMonitorContainer;
class PopupMenuPXR;
class ccOKCancel;
class itrMain;

// The preferences window: the data mode the simulator runs in and, through the connection
// dialogs, where its sensor messages go; below them the station's networking settings, shown
// disabled. One window at most, floating and modeless; a closed one deletes itself.
//
// A data mode chosen here is applied to the monitor container's live settings object and
// stored in the data file at once: OK re-initializes the container, which loads a new settings
// object from the data file and would otherwise lose the choice. The container may close while
// the window is open; the window then changes no live object, and the stored mode is the one
// the next main window loads.
class winPrefs : public WindowMenuWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 257;

    // The data modes the popup's rows stand for (their tags).
    static constexpr qint64 kDemo = 1;
    static constexpr qint64 kSimulation = 2;
    static constexpr qint64 kTunnel = 3;

    // Builds, fills and shows the window. `main` is the monitor container whose live data mode
    // the window shows and changes; it is watched, not owned, when it is a QObject (a
    // controller that is not one must outlive the window). Null: no live data mode.
    explicit winPrefs(itrMain* main, QWidget* parent = nullptr);
    ~winPrefs() override;

    // The open window brought to the front, or a new one for the container, centred over its
    // main window.
    static winPrefs* instance(IMonitorContainer* controller);
    // The open window, or nullptr.
    static winPrefs* openInstance();

    // Selects the popup row of the live data mode and shows its connection button; stores
    // nothing. Safe to run more than once.
    void Load();
    // OK: stores the networking preferences, saves the preference file, re-initializes the
    // monitor container and closes.
    void Save();
    // Confirming is never refused.
    bool Validate() const { return true; }

    // The address label's text for this computer's address; an empty address means the
    // system reports no network interface.
    static QString AddressText(const QString& address);

    static QString Local_Settings();
    static QString Connect_Via();
    static QString AllowOthersToMonitor();
    static QString CommPort();
    static QString TCPIPAddress();

    // The controller while its container lives; nullptr once it has gone (or was never given).
    itrMain* oMain() const;

    // The controls, in the order they are made.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText3 = nullptr;
    PopupMenuPXR* cbDataMode = nullptr;
    QPushButton* pbTunnel = nullptr;
    QPushButton* pbCOMPort = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* cbAllowOthersToMonitor = nullptr;
    QLabel* stSerialPort1 = nullptr;
    CNumbersOnly* txtCommPort = nullptr;
    QLabel* stIPAddress = nullptr;
    ccOKCancel* ccOKCancel1 = nullptr;

    // Handlers, public so that tests can run them as the controls do.
    void cbDataMode_Change();
    void pbCOMPort_Action();
    void pbTunnel_Action();
    void ccOKCancel1_OKClicked();
    void ccOKCancel1_CancelClicked();

protected:
    // The window has no close box, but a window manager may offer one: that close is Cancel.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void BindHandlers();
    void ConnectionButton_Open(QPushButton* button);
    void stIPAddress_Open();
    void SetupDataModePopup();
    // Centres the window over the main window that holds the container.
    void PlaceOver(QWidget* main);
    // Applies a chosen data mode to the live settings object, when there is one, and stores
    // it under "data_mod" at the container's location (the empty location once it has gone).
    void ApplyDataMode(qint64 mode);
    // Closes after OK or Cancel has done its part, so that the close is not taken for a
    // Cancel of its own.
    void CloseAnswered();

    itrMain* mMain = nullptr;
    QPointer<QObject> mMainObject;
    bool mMainWatched = false;
    bool mAnswered = false;
};
