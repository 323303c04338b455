#pragma once

#include "monitor/ISoundPlayer.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QSoundEffect;

// Plays the monitor's sounds with Qt Multimedia. Each sound file is loaded once, on its first
// use, and kept for the whole run so that its volume stays set. A missing file plays nothing
// and is reported once. A use while the system refuses new threads plays nothing and leaves
// the loading to the next use.
class QtSoundPlayer final : public ISoundPlayer {
public:
    // `folder` holds "ModeChange.wav", "Fail.wav" and "Flash.wav"; by default the program's
    // "Resources" folder. `reportMissing` receives one line per missing file; by default it
    // goes to the debug log, and the container passes the error log.
    using Reporter = std::function<void(const QString& line)>;
    explicit QtSoundPlayer(QString folder = {}, Reporter reportMissing = {});
    ~QtSoundPlayer() override;

    void play(MonitorSound sound, int volume) override;
    void stop(MonitorSound sound) override;

    static QString fileName(MonitorSound sound);
    // Whether the sound's file was found when it was first used.
    bool isLoaded(MonitorSound sound) const;
    // Whether a found file is still being read in the background.
    bool isLoading(MonitorSound sound) const;

private:
    QSoundEffect* effect(MonitorSound sound);

    struct Slot {
        bool tried = false;
        std::unique_ptr<QSoundEffect> effect;
    };
    QString mFolder;
    Reporter mReportMissing;
    std::array<Slot, 3> mSlots;
};
