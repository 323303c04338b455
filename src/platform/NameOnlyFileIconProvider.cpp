/*
 * Answers a file model's icon and type queries without reading file contents: two icons stored at
 * construction serve all entries, and a plain file's type comes from its name.
 */
#include "platform/NameOnlyFileIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <utility>

NameOnlyFileIconProvider::NameOnlyFileIconProvider(QIcon folder, QIcon file)
    : mFolder(folder.isNull() ? QAbstractFileIconProvider::icon(Folder) : std::move(folder)),
      mFile(file.isNull() ? QAbstractFileIconProvider::icon(File) : std::move(file)) {
}

QIcon NameOnlyFileIconProvider::icon(const QFileInfo& info) const {
    return info.isDir() ? mFolder : mFile;
}

QString NameOnlyFileIconProvider::type(const QFileInfo& info) const {
    // Folders, drives and links are told apart by stat alone, which opens nothing.
    if (!info.isFile())
        return QAbstractFileIconProvider::type(info);
    // MatchExtension keeps the lookup to the name; the default mode may open the file to inspect
    // its content.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
