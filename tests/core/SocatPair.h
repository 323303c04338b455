#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A pair of connected pseudo-terminals made by socat: a serial line without hardware.
class SocatPair {
public:
    SocatPair();
    ~SocatPair();
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    // True once both ends exist.
    bool ready() const { return mReady; }
    // Symbolic links to the two ends' devices.
    QString endA() const { return mDir.filePath(QStringLiteral("a")); }
    QString endB() const { return mDir.filePath(QStringLiteral("b")); }

private:
    QTemporaryDir mDir;
    QProcess mProcess;
    bool mReady = false;
};
