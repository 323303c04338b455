#pragma once

// The three sounds of the monitor.
enum class MonitorSound { ModeChange, Fail, Flash };

// Plays and stops the monitor's sounds. The program uses the Qt Multimedia one; tests use a
// recording one, since a machine without a sound device plays nothing.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;

    // Sets the sound's volume (0 to 100) and starts it; a sound still playing starts again.
    virtual void play(MonitorSound sound, int volume) = 0;
    virtual void stop(MonitorSound sound) = 0;
};
