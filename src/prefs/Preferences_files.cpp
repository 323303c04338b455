#include "prefs/Preferences.h"

#include "core/PXR_Debug.h"
#include "core/RuntimeException.h"
#include "core/modGlobals.h"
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
using Preferences::detail::FileStep;

// A preferences file is a few kilobytes; anything far larger is not one, and reading it
// whole could exhaust memory.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

enum class ReadOutcome { Loaded, CannotOpen, CannotDecode };

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::CannotDecode;
    std::shared_ptr<TransportableDictionary> dict;
    QString why; // what went wrong, for the log
};

Preferences::detail::FileStepHook& StepHook() {
    static Preferences::detail::FileStepHook hook;
    return hook;
}

bool StepAllowed(FileStep step, const QString& path) {
    const auto& hook = StepHook();
    return !hook || hook(step, path);
}

QString FileInDataFolder(const char* suffix) {
    const QString folder = modGlobals::GetDataFolder();
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QLatin1String(Preferences::kIdentifier) + QLatin1String(suffix));
}

void LogLoadProblem(const QString& path, const QString& why) {
    qWarning().noquote() << "Preferences: cannot load" << path << "-" << why;
}

ReadResult CannotOpen(const QString& why) {
    return {ReadOutcome::CannotOpen, nullptr, why};
}

ReadResult CannotDecode(const QString& why) {
    return {ReadOutcome::CannotDecode, nullptr, why};
}

ReadResult ReadStoreFile(const QString& path) {
    // A directory or a device in the file's place counts as a file that cannot be opened;
    // opening a FIFO would block start-up.
    if (!QFileInfo(path).isFile())
        return CannotOpen(QStringLiteral("not a regular file"));
    if (!StepAllowed(FileStep::Read, path))
        return CannotOpen(QStringLiteral("refused"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CannotOpen(file.errorString());
    // Sized by the file, not by the limit: reading up to the limit would allocate the whole
    // limit on every load. One byte more than the size tells a file that grew meanwhile.
    const qint64 size = file.size();
    if (size > kMaxFileSize)
        return CannotDecode(QStringLiteral("file too large"));
    const QByteArray bytes = file.read(size + 1);
    file.close();
    if (bytes.size() > size)
        return CannotDecode(QStringLiteral("file changed while it was read"));
    bool damaged = false;
    const QString text = PrefsXmlReader::DecodeUtf8(bytes, &damaged);
    if (damaged) {
        qWarning().noquote() << "Preferences:" << path
                             << "holds bytes that are not UTF-8; the texts holding them are damaged";
    }
    QString why;
    const QDomDocument doc = PrefsXmlReader::Parse(text, &why);
    if (doc.isNull())
        return CannotDecode(why);
    TransportableItemPtr item;
    try {
        item = TransportManager::DecodeTransportableItem(doc);
    } catch (const RuntimeException& e) {
        return CannotDecode(e.Message());
    } catch (const std::exception& e) {
        // Start-up must go on whatever a damaged file makes the decoder do.
        return CannotDecode(QString::fromLocal8Bit(e.what()));
    }
    if (!item || item->Type() != TransportableItem::kDictionary)
        return CannotDecode(QStringLiteral("no preferences dictionary"));
    return {ReadOutcome::Loaded, std::static_pointer_cast<TransportableDictionary>(item), {}};
}

// Whether the file holds preferences that a Load could use.
bool HoldsPreferences(const QString& path) {
    return QFileInfo::exists(path) && ReadStoreFile(path).outcome == ReadOutcome::Loaded;
}

void ShowLoadError() {
    modGlobals::MessageBox(mStrings::ErrorOpeningPrefsFile(), mStrings::PrefsLoadErrorMessage());
}

std::filesystem::path NativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Renames `from` to `to`, replacing `to` in one step: at every moment `to` is either the
// old file or the new one.
bool ReplaceFile(FileStep step, const QString& from, const QString& to) {
    if (!StepAllowed(step, from))
        return false;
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
    if (!StepAllowed(FileStep::CopyToBackup, from))
        return;
    QFile::remove(scratch);
    if (!QFile::copy(from, scratch)) {
        qWarning().noquote() << "Preferences: cannot copy" << from << "to" << scratch;
        return;
    }
    if (!ReplaceFile(FileStep::CopyToBackup, scratch, to))
        QFile::remove(scratch);
}

bool WriteTemporaryFile(const QString& path, const QString& text, int* error) {
    QFile temp(path);
    const bool created =
        StepAllowed(FileStep::WriteTemporary, path) && temp.open(QIODevice::WriteOnly | QIODevice::Truncate);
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

void Preferences::detail::SetFileStepHook(FileStepHook hook) {
    StepHook() = std::move(hook);
}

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
    const QString prefsPath = GetPreferenceFile();
    if (prefsPath.isEmpty()) {
        detail::SetLastError(kNoFile);
        return;
    }
    const QString tempPath = GetTempPreferenceFile();
    const QString backupPath = GetBackupFile();
    // A save killed between its two renames leaves no preferences file, the previous
    // preferences as the backup and the complete new ones in the temporary file. A
    // temporary file beside a preferences file is an unfinished write and never counts.
    if (!QFileInfo::exists(prefsPath) && QFileInfo::exists(tempPath)) {
        ReadResult recovered = ReadStoreFile(tempPath);
        if (recovered.outcome == ReadOutcome::Loaded) {
            QWriteLocker write(&detail::Lock());
            detail::Store() = std::move(recovered.dict);
            return;
        }
        LogLoadProblem(tempPath, recovered.why);
    }

    bool anyFile = false;
    bool cannotOpen = false;
    for (const QString& path : {prefsPath, backupPath}) {
        if (!QFileInfo::exists(path))
            continue;
        anyFile = true;
        ReadResult read = ReadStoreFile(path);
        if (read.outcome == ReadOutcome::Loaded) {
            QWriteLocker write(&detail::Lock());
            detail::Store() = std::move(read.dict);
            return;
        }
        LogLoadProblem(path, read.why);
        if (read.outcome == ReadOutcome::CannotOpen)
            cannotOpen = true;
    }
    if (!anyFile) {
        detail::SetLastError(kNoFile);
        return;
    }
    // The store stays as it was (at start-up: empty, so every getter gives its default).
    // The files are left alone for the user to recover.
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

    // After a save killed between its renames, the temporary file holds the only copy of
    // the preferences Load found; put it in place before the new text overwrites it.
    if (!QFileInfo::exists(prefsPath) && HoldsPreferences(tempPath))
        ReplaceFile(FileStep::MoveIntoPlace, tempPath, prefsPath);

    int error = kNoError;
    if (!WriteTemporaryFile(tempPath, text, &error)) {
        detail::SetLastError(error);
        return;
    }
    // Until the last rename, the preferences file (or, between the two renames, the
    // temporary file beside the backup) holds a complete text, so an interrupted save
    // loses nothing. A preferences file that Load could not use (and fell back to the
    // backup for) must not become the backup: the backup is then the last good copy.
    const bool hadPrefs = QFileInfo::exists(prefsPath);
    const bool movedToBackup =
        hadPrefs && HoldsPreferences(prefsPath) && ReplaceFile(FileStep::MoveToBackup, prefsPath, backupPath);
    if (!ReplaceFile(FileStep::MoveIntoPlace, tempPath, prefsPath)) {
        detail::SetLastError(kWriteFailed);
        return;
    }
    // From the first save on a backup exists, and it is never a damaged file; a good backup
    // that stood in for a damaged preferences file stays, as the last good copy.
    if (!movedToBackup && (!hadPrefs || !HoldsPreferences(backupPath)))
        CopyInOneStep(prefsPath, tempPath, backupPath);
    detail::SetLastError(kNoError);
}
