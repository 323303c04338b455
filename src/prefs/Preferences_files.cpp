#include "prefs/Preferences.h"

#include "app/core/PXR_Debug.h"
#include "app/core/RuntimeException.h"
#include "app/core/modGlobals.h"
#include "platform/DataPaths.h"
#include "platform/DiskSync.h"
#include "prefs/Preferences_internal.h"
#include "prefs/PrefsXmlReader.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableDictionary.h"
#include "strings/mStrings.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <filesystem>
#include <system_error>

namespace {
// A preferences file is a few kilobytes; anything far larger is not one, and reading it
// whole could exhaust memory.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

enum class ReadOutcome { Loaded, CannotOpen, CannotDecode };

QString FileInDataFolder(const char* suffix) {
    const QString folder = modGlobals::GetDataFolder();
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QLatin1String(Preferences::kIdentifier) + QLatin1String(suffix));
}

void LogLoadProblem(const QString& path, const QString& why) {
    qWarning().noquote() << "Preferences: cannot load" << path << "-" << why;
}

ReadOutcome ReadStoreFile(const QString& path, std::shared_ptr<TransportableDictionary>* out) {
    // A directory or a device in the file's place counts as a file that cannot be opened;
    // opening a FIFO would block start-up.
    if (!QFileInfo(path).isFile()) {
        LogLoadProblem(path, QStringLiteral("not a regular file"));
        return ReadOutcome::CannotOpen;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogLoadProblem(path, file.errorString());
        return ReadOutcome::CannotOpen;
    }
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    file.close();
    if (bytes.size() > kMaxFileSize) {
        LogLoadProblem(path, QStringLiteral("file too large"));
        return ReadOutcome::CannotDecode;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        LogLoadProblem(path, QStringLiteral("not UTF-8 text"));
        return ReadOutcome::CannotDecode;
    }
    QString why;
    const QDomDocument doc = PrefsXmlReader::Parse(text, &why);
    if (doc.isNull()) {
        LogLoadProblem(path, why);
        return ReadOutcome::CannotDecode;
    }
    TransportableItemPtr item;
    try {
        item = TransportManager::DecodeTransportableItem(doc);
    } catch (const RuntimeException& e) {
        LogLoadProblem(path, e.Message());
        return ReadOutcome::CannotDecode;
    } catch (const std::exception& e) {
        // Start-up must go on whatever a damaged file makes the decoder do.
        LogLoadProblem(path, QString::fromLocal8Bit(e.what()));
        return ReadOutcome::CannotDecode;
    }
    if (!item || item->Type() != TransportableItem::kDictionary) {
        LogLoadProblem(path, QStringLiteral("no preferences dictionary"));
        return ReadOutcome::CannotDecode;
    }
    *out = std::static_pointer_cast<TransportableDictionary>(item);
    return ReadOutcome::Loaded;
}

void ShowLoadError() {
    modGlobals::MessageBox(mStrings::ErrorOpeningPrefsFile(), mStrings::PrefsLoadErrorMessage());
}

std::filesystem::path NativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Renames `from` to `to`, replacing `to` in one step: at every moment `to` is either the
// old file or the new one.
bool ReplaceFile(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(NativePath(from), NativePath(to), error);
    if (error) {
        qWarning().noquote() << "Preferences: cannot rename" << from << "to" << to << "-"
                             << QString::fromStdString(error.message());
        return false;
    }
    return true;
}

// A copy that appears under its name complete or not at all.
void CopyInOneStep(const QString& from, const QString& scratch, const QString& to) {
    QFile::remove(scratch);
    if (!QFile::copy(from, scratch)) {
        qWarning().noquote() << "Preferences: cannot copy" << from << "to" << scratch;
        return;
    }
    if (!ReplaceFile(scratch, to))
        QFile::remove(scratch);
}

bool WriteTemporaryFile(const QString& path, const QString& text, int* error) {
    QFile temp(path);
    const bool created = temp.open(QIODevice::WriteOnly | QIODevice::Truncate);
    PXR_Debug::Assert(created, QStringLiteral("Preferences.Save-cannot create text output stream"));
    if (!created) {
        *error = Preferences::kNoFile;
        return false;
    }
    DataPaths::makeFilePrivate(path);
    const QByteArray bytes = text.toUtf8();
    const bool written = temp.write(bytes) == bytes.size() && DiskSync::flush(temp);
    temp.close();
    if (!written || temp.error() != QFileDevice::NoError) {
        qWarning().noquote() << "Preferences: cannot write" << path << "-" << temp.errorString();
        *error = Preferences::kWriteFailed;
        return false;
    }
    return true;
}
} // namespace

QString Preferences::GetPreferenceFile() {
    return FileInDataFolder(".xml");
}
QString Preferences::GetBackupFile() {
    return FileInDataFolder(".bak");
}
QString Preferences::GetTempPreferenceFile() {
    return FileInDataFolder("_temp");
}

void Preferences::Load() {
    const QString candidates[] = {GetPreferenceFile(), GetBackupFile()};
    bool anyFile = false;
    bool cannotOpen = false;
    for (const QString& path : candidates) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        anyFile = true;
        std::shared_ptr<TransportableDictionary> dict;
        switch (ReadStoreFile(path, &dict)) {
        case ReadOutcome::Loaded: {
            QWriteLocker write(&detail::Lock());
            detail::Store() = std::move(dict);
            return;
        }
        case ReadOutcome::CannotOpen:
            cannotOpen = true;
            break;
        case ReadOutcome::CannotDecode:
            break;
        }
    }
    if (!anyFile) {
        detail::SetLastError(kNoFile);
        return;
    }
    // The store stays as it was (at start-up: empty, so every getter gives its default).
    // The files are left alone for the user to recover; the next Save keeps the first
    // of them as the backup.
    if (cannotOpen)
        detail::SetLastError(kCannotOpen);
    ShowLoadError();
}

void Preferences::Save() {
    QString text;
    {
        QReadLocker read(&detail::Lock());
        if (!detail::Store()) {
            detail::SetLastError(kNoFile);
            return;
        }
        text = TransportManager::Save(detail::Store().get());
    }
    const QString prefsPath = GetPreferenceFile();
    const QString backupPath = GetBackupFile();
    const QString tempPath = GetTempPreferenceFile();
    if (prefsPath.isEmpty()) {
        PXR_Debug::Assert(false, QStringLiteral("Preferences.Save-no data folder"));
        detail::SetLastError(kNoFile);
        return;
    }

    int error = kNoError;
    if (!WriteTemporaryFile(tempPath, text, &error)) {
        detail::SetLastError(error);
        return;
    }
    // Until the last rename, the preferences file (or, between the two renames, the
    // backup) holds the previous complete text, so an interrupted save loses nothing.
    const bool hadPrefs = QFileInfo::exists(prefsPath);
    if (hadPrefs)
        ReplaceFile(prefsPath, backupPath);
    if (!ReplaceFile(tempPath, prefsPath)) {
        detail::SetLastError(kWriteFailed);
        return;
    }
    if (!hadPrefs)
        CopyInOneStep(prefsPath, tempPath, backupPath);
    detail::SetLastError(kNoError);
}
