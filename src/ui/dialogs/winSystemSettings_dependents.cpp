/*
 * Reacts to choices in the settings dialog that govern other controls: the alarm range rule
 * switches the warning sounds, data repeat switches the serial setup button, and the data mode
 * decides which connection button shows. A data mode that needs a connection asks for it first and
 * falls back to Demo when refused. The accepted mode is stored on the change itself.
 */
#include "ui/dialogs/winSystemSettings.h"

#include "ui/dialogs/ConnectionDialogs.h"

#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "datafile/clsT_Settings.h"
#include "monitor/SettingsKeys.h"
#include "monitor/itrMain.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {
// Compared with the tag of the selected data-mode row, not with its position in the popup.
constexpr qint64 kDemo = 1;
constexpr qint64 kSimulation = 2;
constexpr qint64 kTunnel = 3;

void switchControls(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

// Without the connection part installed, every chooser answers as if cancelled.
bool askForCOMPort(QWidget* parent) {
    ConnectionDialogs* dialogs = ConnectionDialogs::installed();
    return dialogs && dialogs->AskForCOMPort(parent);
}

bool askForTunnelAddress(QWidget* parent) {
    ConnectionDialogs* dialogs = ConnectionDialogs::installed();
    return dialogs && dialogs->AskForTunnelAddress(parent);
}
} // namespace

void winSystemSettings::cbAlarmRangeSetting_Change() {
    const int index = cbAlarmRangeSetting->currentIndex();
    // No selection (-1) or an unknown row leaves the controls as they were.
    if (index < 0 || index > 2)
        return;
    // A warning-range flash does not count toward the alarm while the rule counts only the
    // alarm range, so only then do the warning sounds matter.
    switchControls({stWarningActiveLbl, stWarningClearedLbl, cbWarningModeActive, cbWarningModeCleared},
                   index == 0);
    // The caution controls are enabled under each of the three rules.
    switchControls({stCautionActiveLbl, stCautionClearedLbl, cbCautionModeActive, cbCautionModeCleared},
                   true);
}

// Rows 0 and 1 disable the button, rows 2 and 3 enable it; another index, such as -1, changes
// nothing.
void winSystemSettings::cbDataRepeat_Change() {
    const int index = cbDataRepeat->currentIndex();
    if (index == 0 || index == 1)
        pbSerialSetup->setEnabled(false);
    else if (index == 2 || index == 3)
        pbSerialSetup->setEnabled(true);
}

void winSystemSettings::pbSerialSetup_Action() {
    if (ConnectionDialogs* dialogs = ConnectionDialogs::installed())
        dialogs->ShowSerialTransitionSetup();
}

void winSystemSettings::cbDataMode_Change() {
    // A change made while the popup is disabled opens no chooser and stores nothing.
    if (!cbDataMode->isEnabled())
        return;
    const qint64 mode = modGlobals::GetTag(cbDataMode).toLongLong();
    switch (mode) {
    case kDemo:
        pbCOMPort->setVisible(false);
        pbTunnel->setVisible(false);
        Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
        break;
    case kSimulation:
        if (!askForCOMPort(this)) {
            // Selecting Demo runs this handler again, which stores the Demo choice.
            modGlobals::SetFromRowTag(cbDataMode, kDemo);
            // Without this return the code would go on to show the port button although Demo is
            // now selected.
            return;
        }
        pbCOMPort->setVisible(true);
        pbTunnel->setVisible(false);
        break;
    case kTunnel:
        if (!askForTunnelAddress(this)) {
            modGlobals::SetFromRowTag(cbDataMode, kDemo);
            return;
        }
        pbCOMPort->setVisible(false);
        pbTunnel->setVisible(true);
        break;
    default:
        break;
    }
    // Reached by Demo, by an accepted connection and by an unlisted mode, which leaves the buttons
    // alone.
    gDataFile::clsT_Settings::setIntegerValue(SettingsKeys::data_mod, oMain.Location(),
                                              modGlobals::GetTag(cbDataMode).toLongLong());
}

// The answer is dropped: cancelling here leaves the data mode alone, unlike cancelling while the
// mode is being chosen.
void winSystemSettings::pbCOMPort_Action() {
    askForCOMPort(this);
}

void winSystemSettings::pbTunnel_Action() {
    askForTunnelAddress(this);
}
