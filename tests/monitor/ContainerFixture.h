#pragma once

#include "MonitorConnectionsFixture.h"

#include "monitor/ISoundPlayer.h"
#include "monitor/ccMainSerial.h"

#include <QList>
#include <QStringList>

#include <memory>

// Keeps every sound the container plays.
class RecordingSoundPlayer final : public ISoundPlayer {
public:
    void play(MonitorSound sound, int volume) override {
        played.append(sound);
        lastVolume = volume;
    }
    void stop(MonitorSound) override {}
    int count(MonitorSound sound) const { return static_cast<int>(played.count(sound)); }

    QList<MonitorSound> played;
    int lastVolume = 0;
};

// A data file, fresh preferences, the fake clock and a monitor container on 127.0.0.1 that
// plays into a recording player. The container is made by start(), after the test has put
// its settings and preferences in place.
class ContainerFixture : public MonitorConnectionsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Station {
        qint64 dataMode = 1;
        qint64 modeChangeMinutes = 30;
        qint64 dataRepeat = 0;
        qint64 threshold = 1;
        qint64 rangeSetting = 0;
    };
    // Stores the station settings as the settings dialog would.
    void configure(const Station& station);
    // An enabled e-mail setup and one recipient hearing of every event.
    void configureMail(qint64 reminderMinutes = 0);
    // Custom TCP output to the peer, on.
    void customOutputTo(const LoopbackPeer& peer);

    // Builds the container and initializes it.
    void start();
    // One key, then the clock moves on a second, as a typist would.
    bool key(const QString& text);
    // Moves the clock and runs the update as the timer would.
    void tick(double seconds);

    QStringList transitions() const;
    QStringList comms() const;
    qint64 emails() const { return rowCount(QStringLiteral("t_email")); }
    // The subjects and the modes are not kept in t_email; the recipients' rows are counted.

    RecordingSoundPlayer player;
    QList<qint64> restoreCalls;
    // Run inside the window raise of a mode change, where the event loop runs.
    std::function<void()> onRestore;
    QList<QString> reportedErrors;
    std::unique_ptr<ccMainSerial> container;
};
