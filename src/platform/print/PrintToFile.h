#pragma once

#include "platform/pdf/PendingFile.h"

#include <QString>

#include <optional>

class QPrinter;

// The file of a print to a file, written as a saved PDF is: it appears at its path only when
// the job has ended with every sheet, and a job stopped or failed part way leaves nothing
// there, an earlier file of that name untouched. A print to a printer is left as it is.
class PrintToFile {
public:
    explicit PrintToFile(QPrinter& printer);
    // Gives the printer its file name back; a file not committed goes.
    ~PrintToFile();
    PrintToFile(const PrintToFile&) = delete;
    PrintToFile& operator=(const PrintToFile&) = delete;

    // Before the job starts: the printer writes a file of its own meanwhile. False, with the
    // reason, when the chosen file cannot be written.
    bool begin(QString& reason);
    // After the job has ended: the printer's file takes the chosen file's place. False, with
    // the reason, when it could not.
    bool commit(QString& reason);

private:
    QPrinter& mPrinter;
    const QString mChosen;
    std::optional<PendingFile> mFile;
};
