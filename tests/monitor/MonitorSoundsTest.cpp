/*
 * Checks which sounds are started when modes, failures and flashes come in, and how the repeat
 * timer replays them. The MonitorSounds tests run against a fake host, which supplies the mode and
 * the settings, and a recording player, whose event list is compared with the expected starts.
 * They call the timer's action directly, so no test waits for a real second. The QtSoundPlayer
 * tests use real files and pump the event loop until loading is over, and one of them runs its
 * case in a child process under a memory limit.
 */
#include "MonitorFixture.h"

#include "monitor/ISoundsHost.h"
#include "monitor/MonitorSounds.h"
#include "monitor/QtSoundPlayer.h"
#include "support/LimitedChild.h"
#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QString nameOf(MonitorSound sound) {
    switch (sound) {
    case MonitorSound::ModeChange:
        return QStringLiteral("ModeChange");
    case MonitorSound::Fail:
        return QStringLiteral("Fail");
    case MonitorSound::Flash:
        return QStringLiteral("Flash");
    }
    return {};
}

// Records every start and stop as "play <sound> <volume>" or "stop <sound>".
class RecordingPlayer : public ISoundPlayer {
public:
    void play(MonitorSound sound, int volume) override {
        events << QStringLiteral("play %1 %2").arg(nameOf(sound)).arg(volume);
    }
    void stop(MonitorSound sound) override { events << QStringLiteral("stop %1").arg(nameOf(sound)); }

    QStringList events;
};

// Hands out the fixture's real settings object, or null when withSettings is false, so that the
// fallback defaults can be tested. The mode is a plain field: a test changes it between ticks to
// act as the mode decision.
class FakeSoundsHost : public ISoundsHost {
public:
    explicit FakeSoundsHost(FakeMain& main) : mMain(main) {}
    int SystemMode() const override { return mode; }
    cSystemSettings* GetSysSettings() const override {
        return withSettings ? mMain.GetSysSettings() : nullptr;
    }
    void RefreshWithoutErase() override { ++refreshes; }

    int mode = 0;
    bool withSettings = true;
    int refreshes = 0;

private:
    FakeMain& mMain;
};

const QString kChange = QStringLiteral("play ModeChange 100");
const QString kFail = QStringLiteral("play Fail 100");
const QString kFlash = QStringLiteral("play Flash 100");

class MonitorSoundsTest : public MonitorFixture {
protected:
    cSystemSettings& settings() { return *main.settings; }
    // Returns a reference, so a test can assign through it. Any mode other than 1 or 2 ends up at
    // the Caution setting.
    qint64& activeSetting(int mode) {
        return mode == 1 ? settings().iAlarmModeActive
                         : (mode == 2 ? settings().iWarningModeActive : settings().iCautionModeActive);
    }
    qint64& clearedSetting(int mode) {
        return mode == 1 ? settings().iAlarmModeCleared
                         : (mode == 2 ? settings().iWarningModeCleared : settings().iCautionModeCleared);
    }
    // One tick of the repeat timer, as the event loop would deliver it while it repeats.
    void Tick() {
        // The assertion keeps a test from ticking a timer that would not fire in the program. On
        // failure it leaves only Tick; the calling test goes on.
        ASSERT_EQ(sounds.GetTimerRepeatMode(), 2) << "ticked while the repeat timer is off";
        sounds.tmrRepeat_Action();
    }

    // The order of these members matters: sounds is built from host and player, so it comes after
    // them and is destroyed before them.
    FakeSoundsHost host{main};
    RecordingPlayer player;
    MonitorSounds sounds{host, player};
};

TEST_F(MonitorSoundsTest, StoredDefaultsPlayEachSoundOnceWithoutRepeat) {
    for (int mode : {1, 2, 3}) {
        sounds.PlayEnteringMode(mode);
        sounds.PlayLeavingMode(mode);
    }
    sounds.PlayEnteringFailure();
    sounds.PlayFlash();
    // Three modes, each entered and left once, give six mode change sounds; the failure and the
    // flash add one each.
    EXPECT_EQ(player.events,
              QStringList({kChange, kChange, kChange, kChange, kChange, kChange, kFail, kFlash}));
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 0);
}

TEST_F(MonitorSoundsTest, WithoutSettingsObjectTheDefaultsApply) {
    // The settings object still exists in main, but the host now returns null for it, so nothing
    // below can come from stored values.
    host.withSettings = false;
    sounds.PlayEnteringMode(2);
    sounds.PlayLeavingMode(1);
    sounds.PlayEnteringFailure();
    sounds.PlayFlash();
    EXPECT_EQ(player.events, QStringList({kChange, kChange, kFail, kFlash}));
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 0);
}

// One row of a settings table: the value set, the number of sounds it must start, and the repeat
// mode expected afterwards, where 2 means repeating and 0 means off.
struct SettingCase {
    qint64 setting;
    int plays;
    int repeatMode;
};

TEST_F(MonitorSoundsTest, EnteringAnAlertModeFollowsThatModesEntrySetting) {
    // 0 none, 2 once and repeat, any other value once.
    const SettingCase cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 2}, {3, 1, 0}, {-1, 1, 0}, {99, 1, 0}};
    for (int mode : {1, 2, 3}) {
        // The other two modes get 0, which plays nothing. With mode 2 at setting 2, for example,
        // reading the setting of mode 1 or 3 by mistake would give no sound and no repeat instead
        // of one sound and repeat mode 2.
        for (const SettingCase& c : cases) {
            SCOPED_TRACE(QStringLiteral("mode %1 setting %2").arg(mode).arg(c.setting).toStdString());
            for (int other : {1, 2, 3})
                activeSetting(other) = other == mode ? c.setting : 0;
            player.events.clear();
            // A once-only sound leaves a running repeat alone, so without this the repeat started
            // by setting 2 would still show as mode 2 in the case for setting 3.
            sounds.ClearRepeat();
            sounds.PlayEnteringMode(mode);
            // Builds a list of c.plays equal entries; for 0 plays it is empty, so the same
            // comparison also covers silence.
            EXPECT_EQ(player.events, QStringList(QList<QString>(c.plays, kChange)));
            EXPECT_EQ(sounds.GetTimerRepeatMode(), c.repeatMode);
        }
    }
}

TEST_F(MonitorSoundsTest, LeavingAnAlertModeFollowsThatModesClearedSetting) {
    // 1 once, 2 once and repeat, any other value nothing.
    const SettingCase cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 2}, {3, 0, 0}, {-1, 0, 0}};
    // Unknown values go the other way from the entry settings: 3 and -1 are silent here, while on
    // entering a mode they play once.
    for (int mode : {1, 2, 3}) {
        for (const SettingCase& c : cases) {
            SCOPED_TRACE(QStringLiteral("mode %1 setting %2").arg(mode).arg(c.setting).toStdString());
            for (int other : {1, 2, 3})
                clearedSetting(other) = other == mode ? c.setting : 0;
            player.events.clear();
            sounds.ClearRepeat();
            sounds.PlayLeavingMode(mode);
            EXPECT_EQ(player.events, QStringList(QList<QString>(c.plays, kChange)));
            EXPECT_EQ(sounds.GetTimerRepeatMode(), c.repeatMode);
        }
    }
}

TEST_F(MonitorSoundsTest, FailureSoundAlwaysPlaysAndRepeatsOnlyWhenSetToRepeat) {
    // Setting 0 does not silence a failure, unlike the entry setting of an alert mode: 0 and 7
    // both play once, and only 2 starts the repeat.
    const SettingCase cases[] = {{1, 1, 0}, {2, 1, 2}, {0, 1, 0}, {7, 1, 0}};
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.setting);
        settings().iSystemFailureAlert = c.setting;
        player.events.clear();
        sounds.ClearRepeat();
        sounds.PlayEnteringFailure();
        EXPECT_EQ(player.events, QStringList({kFail}));
        EXPECT_EQ(sounds.GetTimerRepeatMode(), c.repeatMode);
    }
}

TEST_F(MonitorSoundsTest, ModesWithoutSoundsPlayNothing) {
    // Each setting is at 2, so if one of the modes below were wrongly matched to a setting, it
    // would leave both a sound and a running repeat behind.
    for (int mode : {1, 2, 3}) {
        activeSetting(mode) = 2;
        clearedSetting(mode) = 2;
    }
    // Leaving System Failure (or All Clear) and "entering" anything but 1, 2 or 3.
    for (int mode : {-1, 0, 4}) {
        sounds.PlayLeavingMode(mode);
        sounds.PlayEnteringMode(mode);
    }
    EXPECT_TRUE(player.events.isEmpty());
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 0);
}

TEST_F(MonitorSoundsTest, FlashSoundFollowsItsSwitch) {
    settings().bPlayLightningAlert = false;
    sounds.PlayFlash();
    EXPECT_TRUE(player.events.isEmpty());
    settings().bPlayLightningAlert = true;
    sounds.PlayFlash();
    sounds.PlayFlash();
    // Two flashes give two starts: a second flash is not merged with the first, and flashes do not
    // touch the repeat timer.
    EXPECT_EQ(player.events, QStringList({kFlash, kFlash}));
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 0);
}

TEST_F(MonitorSoundsTest, RepeatedWarningReplaysEverySecondUntilSilenced) {
    settings().iWarningModeActive = 2;
    host.mode = 2;
    sounds.PlayEnteringMode(2);
    EXPECT_EQ(player.events, QStringList({kChange}));
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 2);
    for (int i = 0; i < 3; ++i)
        Tick();
    // One start on entering the mode plus three ticks make four.
    EXPECT_EQ(player.events, QStringList({kChange, kChange, kChange, kChange}));

    sounds.ClearRepeat();
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 0);
    // Silencing lets the sound that is playing finish.
    EXPECT_EQ(player.events.size(), 4);
    // Delivers whatever is pending, to show that no replay was left in the queue when the repeat
    // was cleared.
    QCoreApplication::processEvents();
    EXPECT_EQ(player.events.size(), 4);
}

// The sound is picked anew at each tick from the host's mode, not remembered from the start of the
// repeat. Entering and the first tick in mode 1 give two change sounds, the two ticks at -1 give
// two failure sounds, and modes 0 and 3 give one change sound each.
TEST_F(MonitorSoundsTest, RepeatReplaysTheSoundOfTheCurrentMode) {
    settings().iAlarmModeActive = 2;
    host.mode = 1;
    sounds.PlayEnteringMode(1);
    Tick();
    host.mode = -1; // the mode decision moved to System Failure
    Tick();
    Tick();
    host.mode = 0; // back to All Clear: still repeating
    Tick();
    host.mode = 3;
    Tick();
    EXPECT_EQ(player.events, QStringList({kChange, kChange, kFail, kFail, kChange, kChange}));
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 2);

    player.events.clear();
    host.mode = 42; // an unknown mode replays nothing but keeps the timer
    Tick();
    EXPECT_TRUE(player.events.isEmpty());
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 2);
}

TEST_F(MonitorSoundsTest, StartingAgainKeepsRepeatingAndSilencingTwiceIsHarmless) {
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 0);
    // Clearing while nothing repeats must leave the mode at 0; the double call at the end checks
    // the same after a real repeat.
    sounds.ClearRepeat();
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 0);

    settings().iSystemFailureAlert = 2;
    settings().iCautionModeActive = 2;
    sounds.PlayEnteringMode(3);
    sounds.PlayEnteringFailure();
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 2);
    // A once-only sound afterwards does not stop the repeat.
    settings().iWarningModeActive = 1;
    sounds.PlayEnteringMode(2);
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 2);

    sounds.ClearRepeat();
    sounds.ClearRepeat();
    EXPECT_EQ(sounds.GetTimerRepeatMode(), 0);
    // The failure and the second mode change each start their sound although a repeat is already
    // running; only the timer is left as it was.
    EXPECT_EQ(player.events, QStringList({kChange, kFail, kChange}));
}

TEST_F(MonitorSoundsTest, RepeatTimerFiresEverySecondAndIsNotRestartedWhileRepeating) {
    EXPECT_FALSE(sounds.repeatTimer().isActive());
    settings().iAlarmModeActive = 2;
    sounds.PlayEnteringMode(1);
    const QTimer& timer = sounds.repeatTimer();
    EXPECT_EQ(timer.interval(), 1000);
    EXPECT_FALSE(timer.isSingleShot());
    // QTimer::start on a running timer stops it and registers it again, so an unchanged id is the
    // sign that it was not restarted.
    const int id = timer.timerId();
    // Entering another repeating mode must not push the next replay back.
    sounds.PlayEnteringMode(1);
    EXPECT_EQ(timer.timerId(), id);
    // The first replay comes one period after the start, not at once.
    QCoreApplication::processEvents();
    // Both entries are the direct starts from the two PlayEnteringMode calls; a replay would show
    // up as a third.
    EXPECT_EQ(player.events, QStringList({kChange, kChange}));
}

TEST_F(MonitorSoundsTest, ClickOnTheModeIndicatorRedrawsAndIsNotConsumed) {
    // The points include one with a negative x and one far down, since the answer must not depend
    // on where the click lands.
    const std::pair<int, int> clicks[] = {{0, 0}, {20, 40}, {149, 65}, {-5, 1000}};
    for (const auto& [x, y] : clicks)
        EXPECT_FALSE(sounds.cvsMode1_MouseDown(x, y));
    EXPECT_EQ(host.refreshes, 4);
    EXPECT_TRUE(player.events.isEmpty());
}

// A short 8-bit mono PCM WAV of silence.
void writeWav(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    // WAV numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 rate = 8000;
    const quint32 samples = 800;
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus 800 bytes of samples, so 836.
    out << quint32(36 + samples);
    out.writeRawData("WAVEfmt ", 8);
    // A 16-byte format block: PCM, one channel, 8000 samples a second. One sample is one byte, so
    // the byte rate equals the sample rate and the block size is 1.
    out << quint32(16) << quint16(1) << quint16(1) << rate << rate << quint16(1) << quint16(8);
    out.writeRawData("data", 4);
    out << samples;
    // Unsigned 8-bit samples rest at 128, not at 0. 800 of them at 8000 a second last a tenth of a
    // second.
    for (quint32 i = 0; i < samples; ++i)
        out << quint8(128);
}

// The file is read on a background thread; it must finish before the player goes, as it
// does in the program, which keeps its sounds for the whole run. The limit only catches a
// hang: on two busy cores under the sanitizers the decoding alone has taken over 5 s.
void FinishLoading(const QtSoundPlayer& player, MonitorSound sound) {
    QDeadlineTimer limit(TimeRoom::ms(60000));
    // Without a flag to wait for events, processEvents comes back when none are pending, so the
    // loop keeps asking until loading ends or the limit expires.
    while (player.isLoading(sound) && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(player.isLoading(sound));
}

TEST(QtSoundPlayerTest, MissingFilePlaysNothingAndIsReportedOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only the flash sound gets a file, so the failure sound is the missing one and the flash
    // sound shows that the others still work.
    writeWav(dir.filePath(QStringLiteral("Flash.wav")));
    QStringList lines;
    // The callback writes to lines by reference, so lines is declared before the player and
    // outlives it.
    QtSoundPlayer player(dir.path(), [&lines](const QString& line) { lines << line; });
    for (int i = 0; i < 3; ++i)
        player.play(MonitorSound::Fail, 100);
    player.stop(MonitorSound::Fail);
    player.play(MonitorSound::Flash, 100);
    FinishLoading(player, MonitorSound::Flash);
    player.stop(MonitorSound::Flash);
    // Three plays and a stop of the missing sound leave a single line, and the flash sound adds
    // none.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("/Fail.wav"))) << lines[0].toStdString();
    EXPECT_FALSE(player.isLoaded(MonitorSound::Fail));
    EXPECT_TRUE(player.isLoaded(MonitorSound::Flash));
}

// The program's own sounds, as they are shipped in its resources.
TEST(QtSoundPlayerTest, RealPlayerPlaysShippedFilesWithoutHanging) {
    QStringList lines;
    QtSoundPlayer player(QStringLiteral(FULGARA_RESOURCES_DIR),
                         [&lines](const QString& line) { lines << line; });
    for (MonitorSound sound : {MonitorSound::ModeChange, MonitorSound::Fail, MonitorSound::Flash}) {
        player.play(sound, 100);
        QCoreApplication::processEvents();
        player.play(sound, 100); // still playing or not: starts again
        QCoreApplication::processEvents();
        // Asked before loading has finished: a sound counts as loaded once its play was accepted,
        // even while isLoading is still true.
        EXPECT_TRUE(player.isLoaded(sound));
        FinishLoading(player, sound);
        player.stop(sound);
    }
    EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(QtSoundPlayerTest, ASoundFirstPlayedWhileNoThreadCanStartLoadsAtItsNextPlay) {
    // Where the limits have no effect, a thread could still start and the child would not meet the
    // refusal it is meant to test.
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    // The case runs in a process of its own because it limits the address space, which would
    // otherwise hit the tests that follow. The DISABLED_ prefix keeps it out of an ordinary run.
    EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("QtSoundPlayerTest.DISABLED_Refused"), {}));
}

// The child's side of the test above.
TEST(QtSoundPlayerTest, DISABLED_Refused) {
    constexpr long kRoom = 128;
    constexpr rlim_t kHangSeconds = 20;
    QStringList lines;
    // The player is built before the limit is set, so only the loading of the sound meets the
    // refusal.
    QtSoundPlayer player(QStringLiteral(FULGARA_RESOURCES_DIR),
                         [&lines](const QString& line) { lines << line; });
    // Exit code 2 means that the limits could not be changed; 1 is kept for a wrong result.
    if (!LimitedChild::limitWithoutNewThreads(kRoom, kHangSeconds))
        _exit(2);
    player.play(MonitorSound::Flash, 100);
    QCoreApplication::processEvents();
    // The refused play must leave the sound neither loaded nor loading, or the next play would
    // have no reason to try again.
    const bool skipped = !player.isLoaded(MonitorSound::Flash) && !player.isLoading(MonitorSound::Flash);
    if (!LimitedChild::liftAddressSpaceLimit())
        _exit(2);
    player.play(MonitorSound::Flash, 100);
    // Read right after the second play, because isLoading alone is also false for a sound that
    // never began to load.
    const bool tried = player.isLoaded(MonitorSound::Flash);
    QDeadlineTimer limit(TimeRoom::ms(60000));
    while (player.isLoading(MonitorSound::Flash) && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const bool loaded = tried && !player.isLoading(MonitorSound::Flash);
    player.stop(MonitorSound::Flash);
    // The child prints its findings itself, since it leaves through _exit before the test
    // framework can report; stderr is unbuffered, so the text still gets out.
    if (!skipped || !loaded || !lines.isEmpty())
        fprintf(stderr, "skipped while refused %d, loaded after %d, reported %s\n", skipped, loaded,
                qPrintable(lines.join(QLatin1Char('\n'))));
    // _exit skips destructors and exit handlers, so the exit code alone carries the result to the
    // parent. A refusal must not have been reported as a missing file either.
    _exit(skipped && loaded && lines.isEmpty() ? LimitedChild::kCaseHeld : 1);
}

} // namespace
