#pragma once

#include <QString>

class QObject;

// The recipients window's two CSV commands, without the window: every box goes through the
// dialog service, so the commands run the same under test.
namespace gDataFile::RecipientsCSV {

// The name the save dialog suggests.
QString SuggestedFileName();

// Writes every recipient, in address order, with the header line; raises CSVIOException
// when the file cannot be written.
void ExportUserProfiles(const QString& path);
// Asks for the file and writes it; false when cancelled.
bool ExportUserProfiles(QObject* parent);

struct ImportResult {
    enum class Outcome {
        Imported,  // the table now holds the file's recipients
        Cancelled, // the user declined: nothing changed
        Refused,   // the file was not accepted (size, reading, a missing column, a bad row)
        Failed,    // storing failed and was rolled back: the table is as before
    };
    Outcome outcome = Outcome::Cancelled;
    qint64 imported = 0;
    qint64 duplicates = 0;
};

// Replaces every recipient with the file's, once the whole file has been read and every
// row checked and the user has confirmed; reports refusals and failures in message boxes.
ImportResult ImportUserProfiles(const QString& path);
// Asks for the file first; Cancelled when none is chosen.
ImportResult ImportUserProfiles(QObject* parent);

} // namespace gDataFile::RecipientsCSV
