/*
 * Opens URLs and local paths through one replaceable function, or through Qt when none is
 * installed.
 */
#include "platform/DesktopServices.h"

#include <QDesktopServices>
#include <QMutex>

namespace {
QMutex gMutex;
DesktopServices::Opener gOpener;
} // namespace

bool DesktopServices::openUrl(const QUrl& url) {
    Opener opener;
    {
        // Copied under the lock but called outside it, so an opener may call installOpener()
        // without deadlocking.
        QMutexLocker lock(&gMutex);
        opener = gOpener;
    }
    if (opener)
        return opener(url);
    return QDesktopServices::openUrl(url);
}

bool DesktopServices::openLocalPath(const QString& path) {
    return openUrl(QUrl::fromLocalFile(path));
}

void DesktopServices::installOpener(Opener opener) {
    QMutexLocker lock(&gMutex);
    gOpener = std::move(opener);
}
