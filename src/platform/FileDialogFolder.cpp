#include "platform/FileDialogFolder.h"

#include "platform/DataPaths.h"
#include "platform/LandingPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& lastChosenFolder() {
    static QString folder;
    return folder;
}

bool within(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return path == folder ||
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// Where the path leads with every link followed, a link to nothing yet included; empty for
// links without end, which lead into no folder.
QString resolved(const QString& path) {
    return LandingPath::of(path).value_or(QString());
}

bool usable(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !FileDialogFolder::inDataFolder(folder);
}

} // namespace

namespace FileDialogFolder {

bool inDataFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    const QString dataFolder = DataPaths::dataFolder();
    const QString plain = QDir::cleanPath(QDir(path).absolutePath());
    return within(plain, QDir::cleanPath(dataFolder)) || within(resolved(path), resolved(dataFolder));
}

QString start() {
    const QString candidates[] = {
        lastChosenFolder(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QDir::homePath(),
    };
    for (const QString& folder : candidates) {
        if (usable(folder))
            return QDir::cleanPath(folder);
    }
    return QDir::rootPath();
}

QString startFor(const QString& requested) {
    if (usable(requested))
        return requested;
    // Where Qt's dialog opens when asked for no folder: the folder of the last choice, else
    // the working directory.
    if (requested.isEmpty() && !usable(lastChosenFolder()) && usable(QDir::currentPath()))
        return QDir::currentPath();
    return start();
}

void remember(const QString& chosenFile) {
    if (chosenFile.isEmpty())
        return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (!inDataFolder(folder))
        lastChosenFolder() = folder;
}

} // namespace FileDialogFolder
