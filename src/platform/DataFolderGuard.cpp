#include "platform/DataFolderGuard.h"

#include "platform/DataPaths.h"
#include "platform/DialogService.h"
#include "platform/FileDialogFolder.h"
#include "platform/FileIdentity.h"
#include "platform/LandingPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <optional>

namespace {

// Whether the file is one of the files directly in the folder, under whatever name.
bool isFileOf(const QString& folder, const FileIdentity& file) {
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        if (FileIdentity::of(entries.next()) == file)
            return true;
    }
    return false;
}

// Whether the path, or the nearest folder above it that exists, is the data folder or lies in
// it as the folder's identity tells: a second mount of the folder shows no link to follow.
bool underFolder(const QString& path, const FileIdentity& folder) {
    QString at = QDir::cleanPath(QDir(path).absolutePath());
    for (;;) {
        if (const std::optional<FileIdentity> here = FileIdentity::of(at); here && *here == folder)
            return true;
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            return false;
        at = parent;
    }
}

} // namespace

namespace DataFolderGuard {

bool reaches(const QString& path) {
    if (path.isEmpty())
        return false;
    // A link whose target does not exist yet still leads the write there: the file is created
    // where the last link points, so that place is what is checked.
    const std::optional<QString> landing = LandingPath::of(path);
    if (!landing)
        return true; // links without end: where they would lead cannot be told
    if (FileDialogFolder::inDataFolder(path))
        return true;
    const QString dataFolder = DataPaths::dataFolder();
    const std::optional<FileIdentity> folder = FileIdentity::of(dataFolder);
    if (!folder)
        return false; // no data folder yet: nothing in it to protect
    if (underFolder(*landing, *folder))
        return true;
    const std::optional<FileIdentity> file = FileIdentity::of(*landing);
    return file && isFileOf(dataFolder, *file);
}

void showRefusal(QObject* parent) {
    DialogService::Message box;
    box.icon = DialogService::Icon::Caution;
    box.message = FileDialogFolder::dataFolderRefusal();
    box.explanation = FileDialogFolder::dataFolderRefusalExplanation();
    box.parent = parent;
    DialogService::instance().ask(box);
}

bool refused(const QString& path, QObject* parent) {
    if (!reaches(path))
        return false;
    showRefusal(parent);
    return true;
}

} // namespace DataFolderGuard
