/*
 * Turns key presses into two-letter sensor messages and acts on them. The window's own key event
 * and the event filter on txtFocus both end in HandleKeyDown, and ApplyKey limits the rate and
 * looks the key up in kKeys. An applied message goes through ParseData, which logs it, sets sensor
 * states and flash times and then refreshes mode and display. Above data mode 1 the message is
 * also written to the configured connection.
 */
#include "ccMainSerial.h"

#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "core/modGlobals_text.h"
#include "datafile/clsT_Comm.h"
#include "monitor/MonitorSounds.h"
#include "monitor/cSystemSettings.h"
#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "platform/Clock.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "ui/main/ccGraph.h"
#include "ui/main/ccReport.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
struct KeyMessage {
    QLatin1String key;
    QLatin1String message;
    // Applied to the station; the others are only sent.
    bool applied;
};
// In the order the keys are tested.
constexpr KeyMessage kKeys[] = {
    {QLatin1String("B"), QLatin1String("UL"), true},  {QLatin1String("P"), QLatin1String("UP"), true},
    {QLatin1String("C"), QLatin1String("UC"), true},  {QLatin1String("W"), QLatin1String("UW"), true},
    {QLatin1String("A"), QLatin1String("UA"), true},  {QLatin1String("F"), QLatin1String("UF"), true},
    {QLatin1String("E"), QLatin1String("UR"), false}, {QLatin1String("X"), QLatin1String("UX"), false},
};
constexpr qint64 kSimulationDataModes = 1; // data modes above this send their messages

const QString kKeysNoLocation;
} // namespace

bool ccMainSerial::HandleKeyDown(const QString& key) {
    // Keys arrive from event handlers of several windows: nothing may leave here.
    try {
        return ApplyKey(key);
    } catch (...) {
        // A failed key still counts as consumed, so the caller does not pass it on to the base
        // class.
        UnhandledExceptions::handleCurrent();
        return true;
    }
}

bool ccMainSerial::ApplyKey(const QString& key) {
    const double now = Clock::totalSecondsNow();
    // A clock set back by more than a key interval must not hold keys off until it has
    // caught up again.
    const bool clockWentBack = now < mdNextAllowableKeyStroke - kKeyIntervalSeconds;
    // A key that comes too early is reported as handled and dropped. With an interval of 1 second
    // and a key taken at 100, the next is due at 101: a key at 100.4 is dropped, but a clock
    // reading of 99.9 is below 101 - 1 and is let through.
    if (now < mdNextAllowableKeyStroke && !clockWentBack)
        return true;
    // Set before the lookup, so a key that matches nothing also uses up the interval.
    mdNextAllowableKeyStroke = now + kKeyIntervalSeconds;

    const KeyMessage* match = nullptr;
    for (const KeyMessage& k : kKeys) {
        if (key.compare(k.key, Qt::CaseInsensitive) == 0) {
            match = &k;
            break;
        }
    }
    if (!match)
        return false;
    const QString message = match->message;
    const bool send = DataMode() > kSimulationDataModes;
    if (match->applied) {
        // Applied before it is sent: if ParseData throws, control goes to HandleKeyDown and
        // nothing is written to the connection.
        ParseData(message);
        if (send)
            SendMessage(message);
        return true;
    }
    if (send)
        SendMessage(message);
    // Keys that are only sent count as not consumed, so keyPressEvent still offers them to
    // QWidget.
    return false;
}

bool ccMainSerial::Event_KeyDown(const QString& key) {
    return HandleKeyDown(key);
}

bool ccMainSerial::txtFocus_KeyDown(const QString& key) {
    return HandleKeyDown(key);
}

void ccMainSerial::keyPressEvent(QKeyEvent* event) {
    // A modifier pressed alone carries no character; taken as a key it would use up the one
    // key a second the station accepts, and the letter typed with it would be swallowed.
    if (event->text().isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (Event_KeyDown(event->text()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool ccMainSerial::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFocus && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.isEmpty())
            return false;
        // The field's text is never read; a key it did not consume still must not land in it.
        txtFocus_KeyDown(text);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The separator is added here, so callers pass the bare message. Any connection method other than
// the two named cases goes to the serial port.
void ccMainSerial::SendMessage(const QString& message) {
    const QString line = message + modGlobals::Separator();
    switch (Preferences::IntegerValue(PreferenceKeys::ConnectionMethod, 0)) {
    case PreferenceKeys::kSimulatorServer:
        mConnections->SimulatorWrite(line);
        break;
    case PreferenceKeys::kTCPTunnel:
        mConnections->TunnelWrite(line);
        break;
    default:
        mConnections->SerialWrite(line);
        break;
    }
}

void ccMainSerial::SetCommunicationGood() {
    iSensorCommunicationState = 1;
    mdtmCheckSensorCommunication = mdtmNow;
}

// The log row, the check times and the flashes are stamped with mdtmNow as the last Update left
// it; only the forced Update at the end moves it on.
void ccMainSerial::ParseData(const QString& message) {
    gDataFile::clsT_Comm::AddComm(kKeysNoLocation, message, mdtmNow, true);

    const QLatin1String UL("UL"), UP("UP"), UC("UC"), UW("UW"), UA("UA"), UF("UF");
    const bool flash = message == UC || message == UW || message == UA;
    if (message == UL) {
        SetCommunicationGood();
        // With communication at 1, a battery state of 0 makes UpdateSystemMode choose System
        // Failure once no alarm, warning or caution time is left.
        iSensorBatteryState = 0;
        mdtmCheckSensorBattery = mdtmNow;
    } else if (message == UP) {
        SetCommunicationGood();
        Preferences::setDoubleValue(PreferenceKeys::LastSensorSelfPass, TotalSeconds::fromDateTime(mdtmNow));
        iSensorTestState = 1;
        mdtmCheckSensorTest = mdtmNow;
        // A passed test also clears a low battery reported earlier by UL.
        iSensorBatteryState = 1;
        mdtmCheckSensorBattery = mdtmNow;
    } else if (message == UF) {
        SetCommunicationGood();
        iSensorTestState = 0;
        mdtmCheckSensorTest = mdtmNow;
    } else if (flash) {
        SetCommunicationGood();
        // The range decides how weak a flash may be and still reach the alarm controller: UC needs
        // exactly 2, UW needs 1 or more, and UA reaches it at any setting. Without settings the
        // range is 0, so only UA does.
        const qint64 range = mSysSettings ? mSysSettings->iAlarmRangeSetting : 0;
        if (message == UC) {
            Preferences::setIntegerValue(PreferenceKeys::LastFlash, PreferenceKeys::kFlashCaution);
            checked(oCautionController.get(), "oCautionController")->SetFlash(mdtmNow, false, false);
            if (range == 2)
                checked(oAlarmController.get(), "oAlarmController")->SetFlash(mdtmNow, false);
        } else if (message == UW) {
            Preferences::setIntegerValue(PreferenceKeys::LastFlash, PreferenceKeys::kFlashWarning);
            // A stronger flash is also given to the weaker controllers: UW reaches caution and
            // warning, UA all three.
            checked(oCautionController.get(), "oCautionController")->SetFlash(mdtmNow, false, true);
            checked(oWarningController.get(), "oWarningController")->SetFlash(mdtmNow, false);
            if (range >= 1)
                checked(oAlarmController.get(), "oAlarmController")->SetFlash(mdtmNow, false);
        } else {
            // An alarm flash ends the insufficient-data period at once, without waiting for the
            // time checked in UpdateInsufficientDataState.
            mbDataIsInsufficient = false;
            Preferences::setIntegerValue(PreferenceKeys::LastFlash, PreferenceKeys::kFlashAlarm);
            checked(oCautionController.get(), "oCautionController")->SetFlash(mdtmNow, true, true);
            checked(oWarningController.get(), "oWarningController")->SetFlash(mdtmNow, true);
            checked(oAlarmController.get(), "oAlarmController")->SetFlash(mdtmNow, false);
        }
        mSounds->PlayFlash();
        mReport->UpdateCounts();
        mGraph->CreateGraph();
    }

    // Forced because a key may come less than a second after the last pass; an ordinary Update
    // would then return early and leave mdtmNow at its old moment.
    Update(true);
    UpdateSystemMode();
    DisplaySensorStatus();
    DisplaySystemMode();
    DisplayLastFlashOccurred();
    DisplayModeChangeTimers();
}
