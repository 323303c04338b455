#include "ui/dialogs/winPrefs.h"

#include "ui/dialogs/ConnectionDialogs.h"
#include "ui/dialogs/PortText.h"

#include "app/controls/CNumbersOnly.h"
#include "app/controls/EventGuard.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/ccOKCancel.h"
#include "app/controls/modGlobals_popup.h"
#include "core/RuntimeException.h"
#include "app/shell/App.h"
#include "datafile/clsT_Settings.h"
#include "monitor/SettingsKeys.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QList>
#include <QPushButton>

#include <algorithm>
#include <limits>
#include <utility>

namespace {
// Without the connection part installed, every dialog answers as if cancelled.
bool askPrefsCOMPort(QWidget* parent) {
    ConnectionDialogs* dialogs = ConnectionDialogs::installed();
    return dialogs && dialogs->AskForCOMPort(parent);
}

bool askPrefsTunnelAddress(QWidget* parent) {
    ConnectionDialogs* dialogs = ConnectionDialogs::installed();
    return dialogs && dialogs->AskForTunnelAddress(parent);
}

// The wait cursor and the disabled controls while OK re-initializes the station; both come
// back on every way out, an exception included.
class BusyWhileSaving {
public:
    explicit BusyWhileSaving(QList<QWidget*> controls) : mControls(std::move(controls)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (QWidget* control : mControls)
            control->setEnabled(false);
    }
    ~BusyWhileSaving() {
        for (QWidget* control : mControls)
            control->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    BusyWhileSaving(const BusyWhileSaving&) = delete;
    BusyWhileSaving& operator=(const BusyWhileSaving&) = delete;

private:
    QList<QWidget*> mControls;
};
} // namespace

void winPrefs::Load() {
    cbDataMode->setEnabled(false);
    if (itrMain* main = oMain()) {
        if (const cSystemSettings* settings = main->GetSysSettings())
            modGlobals::SetFromRowTag(cbDataMode, settings->iDataMode);
    }
    // Only the named button changes: the other keeps what it shows.
    switch (modGlobals::GetTag(cbDataMode).toLongLong()) {
    case kDemo:
        pbCOMPort->setVisible(false);
        pbTunnel->setVisible(false);
        break;
    case kSimulation:
        pbCOMPort->setVisible(true);
        break;
    case kTunnel:
        pbTunnel->setVisible(true);
        break;
    default:
        break;
    }
    cbDataMode->setEnabled(true);
}

void winPrefs::cbDataMode_Change() {
    // Load selects the live mode with the popup disabled: opening the window asks nothing.
    if (!cbDataMode->isEnabled())
        return;
    switch (modGlobals::GetTag(cbDataMode).toLongLong()) {
    case kDemo:
        pbCOMPort->setVisible(false);
        pbTunnel->setVisible(false);
        // The connection preferences keep their values.
        ApplyDataMode(kDemo);
        break;
    case kSimulation:
        if (!askPrefsCOMPort(this)) {
            // Selecting Demo runs this handler again, which applies the Demo choice.
            modGlobals::SetFromRowTag(cbDataMode, kDemo);
            return;
        }
        ApplyDataMode(kSimulation);
        pbCOMPort->setVisible(true);
        pbTunnel->setVisible(false);
        break;
    case kTunnel:
        if (!askPrefsTunnelAddress(this)) {
            modGlobals::SetFromRowTag(cbDataMode, kDemo);
            return;
        }
        ApplyDataMode(kTunnel);
        pbCOMPort->setVisible(false);
        pbTunnel->setVisible(true);
        break;
    default:
        break;
    }
}

void winPrefs::ApplyDataMode(qint64 mode) {
    QString location;
    if (itrMain* main = oMain()) {
        checked(main->GetSysSettings(), "system settings")->iDataMode = mode;
        location = main->Location();
    }
    gDataFile::clsT_Settings::setIntegerValue(SettingsKeys::data_mod, location, mode);
}

// The buttons' dialogs store what they confirm themselves; the window's own state stays as it
// is whatever the answer.
void winPrefs::pbCOMPort_Action() {
    askPrefsCOMPort(this);
}

void winPrefs::pbTunnel_Action() {
    askPrefsTunnelAddress(this);
}

void winPrefs::ccOKCancel1_OKClicked() {
    if (Validate())
        Save();
}

void winPrefs::Save() {
    if (!Validate())
        return;
    const qint64 port =
        std::clamp<qint64>(PortText::ReadPort(txtCommPort->text()), 0, std::numeric_limits<int>::max());
    Preferences::setIntegerValue(PreferenceKeys::ListeningPort, port);
    Preferences::setBooleanValue(PreferenceKeys::AllowOthersToMonitor, cbAllowOthersToMonitor->isChecked());
    // A failed write is not reported here: the store keeps the values and writes them again
    // when the program quits.
    Preferences::Save();
    {
        const BusyWhileSaving busy({GroupBox1, ccOKCancel1});
        checked(App::instance(), "App")->AppInit_InDemo();
    }
    CloseAnswered();
}

void winPrefs::ccOKCancel1_CancelClicked() {
    // The station is not re-initialized: a connection chosen meanwhile takes effect at its
    // next start, a data mode chosen is already in force.
    Preferences::Save();
    CloseAnswered();
}

void winPrefs::CloseAnswered() {
    mAnswered = true;
    close();
}

void winPrefs::closeEvent(QCloseEvent* event) {
    WindowMenuWindow::closeEvent(event);
    if (event->isAccepted() && !mAnswered) {
        mAnswered = true;
        EventGuard::run([] { Preferences::Save(); });
    }
}
