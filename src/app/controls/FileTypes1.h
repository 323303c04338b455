#pragma once

#include <QString>

// A file type offered by the file dialogs.
struct FileType {
    QString Name;      // display name
    QString Extension; // with its full stop: ".txt"
    QString MacType;
    QString MacCreator;
    QString UniformType;
    bool Imported = false;

    // The file dialogs' name filter: "text/plain (*.txt)".
    QString filter() const;
};

// The file types of the program's file dialogs; made once, on first use, for the run.
namespace FileTypes1 {
const FileType& Text();
const FileType& Rtf();
const FileType& ApplicationVndMsExcel();
// All three types: the Qt form of "text/plain;application/rtf;text/csv;", one filter
// that shows every file of the three types, followed by the three types one by one.
QString All();
} // namespace FileTypes1
