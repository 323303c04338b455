#pragma once

#include <QString>

class cSystemSettings;
class clsMail;
class clsModeController;
class clsModeControllerCaution;
class clsModeControllerWarning;

// What the panels, dialogs, settings object, mode controllers and e-mail engine need of the
// monitor container, which implements it. Tests use small doubles: the operations beyond the
// first two answer as a container that has not started yet.
class itrMain {
public:
    virtual ~itrMain() = default;

    // The station location key under which settings and history rows are kept.
    virtual QString Location() const = 0;
    // The container's current settings object; null before the container has one. Callers
    // ask afresh at each use, since the container replaces it when it re-initializes.
    virtual cSystemSettings* GetSysSettings() const = 0;

    // Stops the repeating mode sound.
    virtual void ClearRepeat() {}
    // The current mode controllers; null before the first start-up. Replaced on every
    // re-initialization, so callers ask each time.
    virtual clsModeController* GetAlarmController() const { return nullptr; }
    virtual clsModeControllerCaution* GetCautionController() const { return nullptr; }
    virtual clsModeControllerWarning* GetWarningController() const { return nullptr; }
    // 1 good, 0 failed, -1 no report.
    virtual int GetSensorCommunicationState() const { return -1; }
    // 0 All Clear, 1 Alarm, 2 Warning, 3 Caution, -1 System Failure.
    virtual qint64 GetSystemMode() const { return 0; }
    // 2 while a mode sound repeats, else 0.
    virtual int GetTimerRepeatMode() const { return 0; }
    // Starts (or restarts in place) the station; the argument is not read.
    virtual void Initialize(bool) {}
    virtual bool IsDataIsInsufficient() const { return true; }
    virtual bool IsLocal() const { return true; }
    virtual bool IsVisible() const { return true; }
    // The location text the location panel shows.
    virtual QString Name() const { return {}; }
    // New controllers, the settings shown again, and the station back to All Clear.
    virtual void RefreshSettings(bool) {}
    virtual void SetVisible(bool) {}
    // The update cycle; true forces a run.
    virtual void Update(bool) {}
    // The settings panel's notification text worked out afresh.
    virtual void UpdateNotificationSettings() {}

    // The container's e-mail engine; null when there is none. The panels reach the engine
    // through here rather than by taking their host for the container class itself.
    virtual clsMail* MailEngine() const { return nullptr; }
    // Shows the simulator's key-instruction window.
    virtual void OpenInstructions() {}
};
