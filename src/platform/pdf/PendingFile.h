#pragma once

#include <QString>

#include <memory>

class QSaveFile;
class QTemporaryFile;

// A file that appears at its path only when it is finished: its bytes go to a temporary file
// beside the target (links followed to the file they name), which takes the target's place
// whole when committed. A write stopped or failed part way, or a file dropped uncommitted,
// leaves nothing behind and the target as it was. One thread at a time uses it.
class PendingFile {
public:
    explicit PendingFile(QString target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Starts the file; false, with the system's reason, when the target cannot be written.
    bool open(QString& reason);
    // Where the bytes go, once open (before, it raises std::logic_error).
    QSaveFile& device();
    // For a writer that takes only a file name, as a printer does: a file of its own, whose
    // bytes commit() puts in the target's place. Empty, with the reason, when it cannot be made.
    QString writerPath(QString& reason);
    // Puts the file in the target's place; false, with the reason, when it could not be, and
    // then nothing has changed there.
    bool commit(QString& reason);
    // Throws away what was written.
    void discard();

    const QString& target() const { return mTarget; }

private:
    bool copyWriterFile(QString& reason);

    QString mTarget;
    std::unique_ptr<QSaveFile> mFile;
    std::unique_ptr<QTemporaryFile> mWriterFile;
};
