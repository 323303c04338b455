#pragma once

#include "monitor/ISoundPlayer.h"

#include <QTimer>

class ISoundsHost;

// The monitor container's alert sounds: the mode-change, failure and flash sounds, and the
// repeat timer that replays the sound of the current mode every second until the operator
// silences it. The container owns one and forwards its silence and click calls here.
class MonitorSounds {
public:
    // Neither is owned; both outlive this object.
    MonitorSounds(ISoundsHost& host, ISoundPlayer& player);

    // Entering Alarm (1), Warning (2) or Caution (3): that mode's entry setting, 0 no sound,
    // 2 the sound and the repeat, anything else the sound once.
    void PlayEnteringMode(int mode);
    // Entering System Failure: the failure sound always, and the repeat when the failure
    // alert setting is 2.
    void PlayEnteringFailure();
    // Leaving Alarm, Warning or Caution for All Clear or a lower mode: that mode's cleared
    // setting, 1 the sound once, 2 the sound and the repeat, anything else nothing. Leaving
    // System Failure makes no sound.
    void PlayLeavingMode(int mode);
    // A lightning flash message, when the flash sound is on.
    void PlayFlash();

    // The repeat timer, 1000 ms: mode 2 repeats, mode 0 is off.
    void StartRepeat();
    void ClearRepeat();
    int GetTimerRepeatMode() const;

    // Handler of the repeat timer.
    void tmrRepeat_Action();
    // Replays the sound that belongs to the current station mode.
    void PlayRepeatingSound();

    // A mouse-down on the mode indicator: the whole container is redrawn and the click is
    // left to the indicator (the result is False).
    bool cvsMode1_MouseDown(int x, int y);

    // The repeat timer itself, for the container's shut-down and for tests.
    const QTimer& repeatTimer() const { return tmrRepeat; }

    static constexpr int kRepeatPeriodMs = 1000;
    static constexpr int kVolume = 100;

private:
    void play(MonitorSound sound);
    // Plays the mode-change sound by an alert setting: 1 once, 2 once and repeat.
    void playBySetting(qint64 setting, bool otherPlaysOnce);

    ISoundsHost& mHost;
    ISoundPlayer& mPlayer;
    QTimer tmrRepeat;
};
