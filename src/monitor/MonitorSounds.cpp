/*
 * Turns mode changes, failures and lightning flashes into calls on the sound player. The alert
 * settings are read from the host again at each event, so a changed setting counts from the next
 * event on. Mode changes pass through one shared rule, which may also start the repeat timer; each
 * tick then asks the host for the mode of that moment. An event set to off or once leaves a
 * running repeat going: only ClearRepeat stops it.
 */
#include "monitor/MonitorSounds.h"

#include "core/UnhandledExceptions.h"
#include "monitor/ISoundsHost.h"
#include "monitor/cSystemSettings.h"

namespace {
constexpr qint64 kSoundOff = 0;
constexpr qint64 kSoundOnce = 1;
constexpr qint64 kSoundRepeated = 2;
struct SoundSettings {
    qint64 failure = kSoundOnce;
    qint64 alarmActive = kSoundOnce;
    qint64 alarmCleared = kSoundOnce;
    qint64 warningActive = kSoundOnce;
    qint64 warningCleared = kSoundOnce;
    qint64 cautionActive = kSoundOnce;
    qint64 cautionCleared = kSoundOnce;
    bool flash = true;
};
// Every alert setting defaults to once and the flash sound to on, which is also what plays
// before the container has a settings object.
SoundSettings settingsOf(const ISoundsHost& host) {
    SoundSettings out;
    // Without a settings object the initializers above stand, so the result is usable either way.
    if (const cSystemSettings* s = host.GetSysSettings()) {
        out.failure = s->iSystemFailureAlert;
        out.alarmActive = s->iAlarmModeActive;
        out.alarmCleared = s->iAlarmModeCleared;
        out.warningActive = s->iWarningModeActive;
        out.warningCleared = s->iWarningModeCleared;
        out.cautionActive = s->iCautionModeActive;
        out.cautionCleared = s->iCautionModeCleared;
        out.flash = s->bPlayLightningAlert;
    }
    return out;
}
} // namespace

MonitorSounds::MonitorSounds(ISoundsHost& host, ISoundPlayer& player) : mHost(host), mPlayer(player) {
    tmrRepeat.setInterval(kRepeatPeriodMs);
    tmrRepeat.setSingleShot(false);
    // Qt's default coarse timer may be off by about 5%, 50 ms on this 1000 ms period.
    tmrRepeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tmrRepeat, &QTimer::timeout, [this] {
        try {
            tmrRepeat_Action();
        } catch (...) {
            // An exception must not pass from a slot into Qt's event loop.
            UnhandledExceptions::handleCurrent();
        }
    });
}

void MonitorSounds::play(MonitorSound sound) {
    mPlayer.play(sound, kVolume);
}

void MonitorSounds::playBySetting(qint64 setting, bool otherPlaysOnce) {
    if (setting == kSoundOff)
        return;
    if (setting == kSoundRepeated) {
        // Played here because the timer's first tick comes only after a full period.
        play(MonitorSound::ModeChange);
        StartRepeat();
        return;
    }
    // A value outside 0 to 2 depends on the caller: 5 plays once on entering a mode, nothing on
    // leaving it.
    if (setting == kSoundOnce || otherPlaysOnce)
        play(MonitorSound::ModeChange);
}

void MonitorSounds::PlayEnteringMode(int mode) {
    const SoundSettings s = settingsOf(mHost);
    switch (mode) {
    case 1:
        playBySetting(s.alarmActive, true);
        break;
    case 2:
        playBySetting(s.warningActive, true);
        break;
    case 3:
        playBySetting(s.cautionActive, true);
        break;
    default:
        break;
    }
}

void MonitorSounds::PlayEnteringFailure() {
    play(MonitorSound::Fail);
    // A setting of 0 does not silence a failure; it only leaves the repeat unstarted.
    if (settingsOf(mHost).failure == kSoundRepeated)
        StartRepeat();
}

void MonitorSounds::PlayLeavingMode(int mode) {
    const SoundSettings s = settingsOf(mHost);
    switch (mode) {
    case 1:
        playBySetting(s.alarmCleared, false);
        break;
    case 2:
        playBySetting(s.warningCleared, false);
        break;
    case 3:
        playBySetting(s.cautionCleared, false);
        break;
    default:
        break;
    }
}

void MonitorSounds::PlayFlash() {
    if (settingsOf(mHost).flash)
        play(MonitorSound::Flash);
}

void MonitorSounds::StartRepeat() {
    // Starting again while repeating must not push the next replay back.
    if (!tmrRepeat.isActive())
        tmrRepeat.start();
}

void MonitorSounds::ClearRepeat() {
    tmrRepeat.stop();
}

int MonitorSounds::GetTimerRepeatMode() const {
    return tmrRepeat.isActive() ? 2 : 0;
}

void MonitorSounds::tmrRepeat_Action() {
    PlayRepeatingSound();
}

void MonitorSounds::PlayRepeatingSound() {
    // Mode 0 is included because a cleared setting of 2 keeps repeating after All Clear. A mode
    // outside -1 to 3 makes the tick silent, but the timer runs on.
    const int mode = mHost.SystemMode();
    if (mode >= 0 && mode <= 3)
        play(MonitorSound::ModeChange);
    else if (mode == -1)
        play(MonitorSound::Fail);
}

bool MonitorSounds::cvsMode1_MouseDown(int /*x*/, int /*y*/) {
    mHost.RefreshWithoutErase();
    return false;
}
