#include "monitor/QtSoundPlayer.h"

#include "platform/DataPaths.h"
#include "platform/WorkerStart.h"

#include <QDebug>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <thread>

namespace {
// Qt Multimedia reads a sound's file on a thread of its own, and its audio engine starts one
// with the first sound. A first use while the system refuses new threads would leave the sound
// loading for good, silent for the rest of the run; so a file is first used only once a thread
// can start.
bool threadsCanStart() {
    std::thread probe;
    if (!WorkerStart::start(probe, [] {}))
        return false;
    probe.join();
    return true;
}
} // namespace

QtSoundPlayer::QtSoundPlayer(QString folder, Reporter reportMissing)
    : mFolder(folder.isEmpty() ? DataPaths::resourcesFolder() : std::move(folder)),
      mReportMissing(std::move(reportMissing)) {
}

QtSoundPlayer::~QtSoundPlayer() = default;

QString QtSoundPlayer::fileName(MonitorSound sound) {
    switch (sound) {
    case MonitorSound::ModeChange:
        return QStringLiteral("ModeChange.wav");
    case MonitorSound::Fail:
        return QStringLiteral("Fail.wav");
    case MonitorSound::Flash:
        return QStringLiteral("Flash.wav");
    }
    return {};
}

bool QtSoundPlayer::isLoaded(MonitorSound sound) const {
    return mSlots[static_cast<std::size_t>(sound)].effect != nullptr;
}

bool QtSoundPlayer::isLoading(MonitorSound sound) const {
    const QSoundEffect* e = mSlots[static_cast<std::size_t>(sound)].effect.get();
    return e != nullptr && e->status() == QSoundEffect::Loading;
}

QSoundEffect* QtSoundPlayer::effect(MonitorSound sound) {
    Slot& slot = mSlots[static_cast<std::size_t>(sound)];
    if (!slot.tried) {
        const QString path = mFolder + QLatin1Char('/') + fileName(sound);
        const bool found = QFileInfo(path).isFile();
        // Until then this play is skipped and the next one tries again.
        if (found && !threadsCanStart())
            return nullptr;
        slot.tried = true;
        if (found) {
            slot.effect = std::make_unique<QSoundEffect>();
            slot.effect->setSource(QUrl::fromLocalFile(path));
        } else {
            const QString line = QStringLiteral("ccMainSerial: sound file not found: ") + path;
            if (mReportMissing)
                mReportMissing(line);
            else
                qWarning().noquote() << line;
        }
    }
    return slot.effect.get();
}

void QtSoundPlayer::play(MonitorSound sound, int volume) {
    QSoundEffect* e = effect(sound);
    if (e == nullptr)
        return;
    e->setVolume(static_cast<float>(qBound(0, volume, 100)) / 100.0f);
    // A sound still playing starts again from its beginning.
    if (e->isPlaying())
        e->stop();
    e->play();
}

void QtSoundPlayer::stop(MonitorSound sound) {
    if (QSoundEffect* e = mSlots[static_cast<std::size_t>(sound)].effect.get())
        e->stop();
}
