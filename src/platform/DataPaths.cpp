#include "platform/DataPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString envPath(const char* name) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString() : QString::fromLocal8Bit(v);
}

// When set, every place of the program's own lies under it (tests, side-by-side installs).
QString fulgaraHome() {
    return envPath("FULGARA_DATA_HOME");
}
} // namespace

QString DataPaths::dataHome() {
    QString base = fulgaraHome();
    if (base.isEmpty())
        base = envPath("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base);
}

QString DataPaths::makerFolder() {
    return dataHome() + QStringLiteral("/ombrel7");
}

QString DataPaths::dataFolder() {
    return makerFolder() + QStringLiteral("/fulgara simulator");
}

QString DataPaths::errorLogFolder() {
    QString base = fulgaraHome();
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir::cleanPath(base) + QStringLiteral("/Fulgara Simulator");
}

QString DataPaths::configFolder() {
    QString base = fulgaraHome();
    if (!base.isEmpty())
        return QDir::cleanPath(base) + QStringLiteral("/config/ombrel7");
    base = envPath("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/ombrel7");
}

QString DataPaths::runtimeFolder() {
    const QString rt = envPath("XDG_RUNTIME_DIR");
    if (!rt.isEmpty() && fulgaraHome().isEmpty() && QFileInfo(rt).isDir())
        return QDir::cleanPath(rt);
    return dataFolder();
}

QString DataPaths::resourcesFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources");
}

bool DataPaths::ensurePrivateFolder(const QString& path) {
    QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists())
        return false; // a file is in the way
    // Create level by level so that every folder made here is private.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    QString p = clean;
    while (!p.isEmpty() && !QFileInfo(p).exists()) {
        missing.prepend(p);
        const QString parent = QFileInfo(p).path();
        if (parent == p)
            break;
        p = parent;
    }
    for (const QString& dir : missing) {
        if (!QDir().mkdir(dir))
            return QFileInfo(dir).isDir() && QFileInfo(clean).isDir();
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return QFileInfo(clean).isDir();
}

bool DataPaths::makeFilePrivate(const QString& path) {
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
