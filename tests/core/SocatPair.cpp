/*
 * Starts socat to link two pseudo-terminals, then polls until both links exist. The ready flag
 * stays false when socat cannot start or takes too long, and the destructor ends the process, by
 * force if needed.
 */
#include "SocatPair.h"

#include "support/TimeRoom.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

SocatPair::SocatPair() {
    const QString options = QStringLiteral("pty,raw,echo=0,link=");
    mProcess.start(QStringLiteral("socat"), {options + endA(), options + endB()});
    if (!mProcess.waitForStarted(TimeRoom::ms(5000)))
        return;
    QDeadlineTimer deadline(TimeRoom::ms(5000));
    // A started process has not necessarily made its links yet.
    while (!deadline.hasExpired()) {
        if (QFileInfo::exists(endA()) && QFileInfo::exists(endB())) {
            mReady = true;
            return;
        }
        QThread::msleep(10);
    }
}

SocatPair::~SocatPair() {
    if (mProcess.state() != QProcess::NotRunning) {
        mProcess.terminate();
        if (!mProcess.waitForFinished(2000)) {
            mProcess.kill();
            mProcess.waitForFinished(2000);
        }
    }
}
