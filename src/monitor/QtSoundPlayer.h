#pragma once

#include "monitor/ISoundPlayer.h"

#include <QString>

#include <array>
#include <memory>

class QSoundEffect;

// Plays the monitor's sounds with Qt Multimedia. Each sound file is loaded once, on its first
// use, and kept for the whole run so that its volume stays set. A missing file plays nothing
// and is reported once to the error log.
class QtSoundPlayer final : public ISoundPlayer {
public:
    // `folder` holds "ModeChange.wav", "Fail.wav" and "Flash.wav"; by default the program's
    // "Resources" folder.
    explicit QtSoundPlayer(QString folder = {});
    ~QtSoundPlayer() override;

    void play(MonitorSound sound, int volume) override;
    void stop(MonitorSound sound) override;

    static QString fileName(MonitorSound sound);
    // Whether the sound's file was found when it was first used.
    bool isLoaded(MonitorSound sound) const;

private:
    QSoundEffect* effect(MonitorSound sound);

    struct Slot {
        bool tried = false;
        std::unique_ptr<QSoundEffect> effect;
    };
    QString mFolder;
    std::array<Slot, 3> mSlots;
};
