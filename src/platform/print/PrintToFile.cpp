/*
 * Lets the printer write to a pending file's path until commit() and gives the chosen name back at
 * destruction, so this object must outlive the job.
 */
#include "platform/print/PrintToFile.h"

#include <QPrinter>

PrintToFile::PrintToFile(QPrinter& printer) : mPrinter(printer), mChosen(printer.outputFileName()) {
}

PrintToFile::~PrintToFile() {
    mFile.reset();
    mPrinter.setOutputFileName(mChosen);
}

bool PrintToFile::begin(QString& reason) {
    if (mChosen.isEmpty())
        return true;
    mFile.emplace(mChosen);
    if (!mFile->open(reason))
        return false;
    const QString writerPath = mFile->writerPath(reason);
    if (writerPath.isEmpty())
        return false;
    mPrinter.setOutputFileName(writerPath);
    return true;
}

bool PrintToFile::commit(QString& reason) {
    // With no file chosen there is no pending file, which counts as success.
    return !mFile || mFile->commit(reason);
}
