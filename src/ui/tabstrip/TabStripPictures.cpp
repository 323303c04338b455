/*
 * Serves pictures by name from one store shared by the whole process. A request looks in the store
 * first and reads the file only on a miss; only a successful read is stored, which is why a failed
 * name is read again next time.
 */
#include "ui/tabstrip/TabStripPictures.h"

#include "platform/DataPaths.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QSet>

namespace {
Q_LOGGING_CATEGORY(lcPictures, "fulgara.tabstrip")

struct Store {
    QString folder;
    QHash<QString, TabStripPictures::Picture> loaded;
    QSet<QString> reported;
};

Store& store() {
    static Store s;
    return s;
}

// One shared instance answers every failed read.
const TabStripPictures::Picture& emptyPicture() {
    static const TabStripPictures::Picture empty = std::make_shared<const MaskedPicture>();
    return empty;
}
} // namespace

TabStripPictures::Picture TabStripPictures::picture(const QString& name) {
    Store& s = store();
    if (const auto it = s.loaded.constFind(name); it != s.loaded.constEnd())
        return *it;
    const QString path = QDir(folder()).filePath(name + QStringLiteral(".png"));
    const QImage image(path);
    if (image.isNull()) {
        if (!s.reported.contains(name)) {
            s.reported.insert(name);
            qCDebug(lcPictures) << "tab strip picture cannot be read:" << path;
        }
        return emptyPicture();
    }
    auto pic = std::make_shared<const MaskedPicture>(MaskedPicture::fromImage(image));
    s.loaded.insert(name, pic);
    return pic;
}

// Clearing the reported names lets a failure be logged again for the new folder. Pictures already
// handed out live on through their shared pointers.
void TabStripPictures::setFolder(const QString& newFolder) {
    Store& s = store();
    s.folder = newFolder;
    s.loaded.clear();
    s.reported.clear();
}

QString TabStripPictures::folder() {
    const Store& s = store();
    return s.folder.isEmpty() ? DataPaths::resourcesFolder() : s.folder;
}
