/*
 * Swaps Qt's process-wide message handler for one that stores messages in the living instance, and
 * puts the earlier handler back at the end. The handler is a plain function, so it finds the
 * instance through a static pointer; keep one capture alive at a time.
 */
#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

// Records what the code writes to the debug log while it lives.
class CapturedMessages {
public:
    CapturedMessages() {
        // Set before the handler is installed, so the first message already finds its instance.
        sCurrent = this;
        mPrevious = qInstallMessageHandler(&CapturedMessages::handle);
    }
    ~CapturedMessages() {
        qInstallMessageHandler(mPrevious);
        sCurrent = nullptr;
    }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    QStringList lines() const {
        QMutexLocker lock(&mMutex);
        return mLines;
    }
    bool contains(const QString& part) const {
        // Searches a copy, so the lock is not held meanwhile.
        const QStringList all = lines();
        return std::any_of(all.cbegin(), all.cend(),
                           [&](const QString& line) { return line.contains(part); });
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (CapturedMessages* self = sCurrent) {
            // Qt calls the handler on the thread that logs, which may not be the reading one.
            QMutexLocker lock(&self->mMutex);
            self->mLines << message;
        }
    }

    static inline CapturedMessages* sCurrent = nullptr;
    QtMessageHandler mPrevious = nullptr;
    mutable QMutex mMutex;
    QStringList mLines;
};
