#include "monitor/QtSoundPlayer.h"

#include "platform/DataPaths.h"

#include <QDebug>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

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
        slot.tried = true;
        const QString path = mFolder + QLatin1Char('/') + fileName(sound);
        if (QFileInfo(path).isFile()) {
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
