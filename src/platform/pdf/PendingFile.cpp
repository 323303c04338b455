/*
 * Collects a file's bytes and puts them at the target path in one step. They arrive either
 * straight through device() or in a second temporary file named by writerPath(), which commit()
 * copies over first. open() has to come before any of these, and commit() and discard() both end
 * in the closed state, so another attempt starts with open() again. System failures come back as a
 * false or empty result with the reason filled in.
 */
#include "platform/pdf/PendingFile.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>

#include <stdexcept>

namespace {
// 1,048,576 bytes, which bounds the memory a copy takes whatever the file's size.
constexpr qint64 kCopyChunk = 1 << 20;
} // namespace

PendingFile::PendingFile(QString target) : mTarget(std::move(target)) {
}

PendingFile::~PendingFile() {
    discard();
}

bool PendingFile::open(QString& reason) {
    discard();
    mFile = std::make_unique<QSaveFile>(mTarget);
    if (mFile->open(QIODevice::WriteOnly))
        return true;
    reason = mFile->errorString();
    // Dropped so that device(), writerPath() and commit() see the file as not open.
    mFile.reset();
    return false;
}

QSaveFile& PendingFile::device() {
    if (!mFile)
        throw std::logic_error("The pending file is not open");
    return *mFile;
}

QString PendingFile::writerPath(QString& reason) {
    if (!mFile) {
        reason = QStringLiteral("The file is not open");
        return {};
    }
    // In the system's temporary folder, which the system clears, should the program die
    // before the file is finished.
    mWriterFile =
        std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("print-XXXXXX.pdf")));
    if (!mWriterFile->open()) {
        reason = mWriterFile->errorString();
        // Without this, commit() would try to copy a file that was never made.
        mWriterFile.reset();
        return {};
    }
    // The writer opens the file by its name; this descriptor would only hold it.
    mWriterFile->close();
    // The QTemporaryFile object is kept, since destroying it deletes the file; the path holds
    // until commit() or discard().
    return mWriterFile->fileName();
}

// Appends to whatever device() has already received.
bool PendingFile::copyWriterFile(QString& reason) {
    QFile written(mWriterFile->fileName());
    if (!written.open(QIODevice::ReadOnly)) {
        reason = written.errorString();
        return false;
    }
    while (!written.atEnd()) {
        const QByteArray chunk = written.read(kCopyChunk);
        if (chunk.isEmpty() && written.error() != QFileDevice::NoError) {
            reason = written.errorString();
            return false;
        }
        if (mFile->write(chunk) != chunk.size()) {
            reason = mFile->errorString();
            return false;
        }
    }
    return true;
}

bool PendingFile::commit(QString& reason) {
    if (!mFile) {
        reason = QStringLiteral("The file is not open");
        return false;
    }
    // The copy must be complete before the swap; if it fails, the commit is skipped and the target
    // stays as it was.
    bool committed = !mWriterFile || copyWriterFile(reason);
    if (committed && !mFile->commit()) {
        reason = mFile->errorString();
        committed = false;
    }
    // Runs on failure too, after the reason has been read from the file it frees.
    discard();
    return committed;
}

void PendingFile::discard() {
    if (mFile)
        mFile->cancelWriting();
    // An uncommitted QSaveFile removes its temporary file, and so does QTemporaryFile.
    mFile.reset();
    mWriterFile.reset();
}
