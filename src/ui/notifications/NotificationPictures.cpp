/*
 * Loads each icon from the resources folder into a function-local static, so later calls return
 * the same picture without another read, and a file missing at the first call stays a null picture
 * for the rest of the run.
 */
#include "ui/notifications/NotificationPictures.h"

#include "platform/DataPaths.h"

#include <QDir>

namespace NotificationPictures {

namespace {
QPixmap read(const char* name) {
    return QPixmap(QDir(DataPaths::resourcesFolder()).filePath(QLatin1String(name)));
}
} // namespace

const QPixmap& picAdd16() {
    // The first call must come after the QGuiApplication is created, because a QPixmap needs it.
    static const QPixmap picture = read("picAdd16.png");
    return picture;
}

const QPixmap& picEdit16() {
    static const QPixmap picture = read("picEdit16.png");
    return picture;
}

const QPixmap& picDelete16() {
    static const QPixmap picture = read("picDelete16.png");
    return picture;
}

const QPixmap& picExport16() {
    static const QPixmap picture = read("picExport16.png");
    return picture;
}

const QPixmap& picImport16() {
    static const QPixmap picture = read("picImport16.png");
    return picture;
}

} // namespace NotificationPictures
